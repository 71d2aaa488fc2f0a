#include "ui/UnitFormAbout.h"

#include <QKeyEvent>
#include <QScreen>
#include <QStringList>

#include "ui_UnitFormAbout.h"

TFormAbout* FormAbout = nullptr;

namespace {

// The layout is measured at 96 dots per inch in Windows' core fonts. Each
// font stored in it gets its pixel height at 96 dpi, so the texts fit their
// places on a screen of any dpi, and the metric twin that stands in for the
// font where the font itself is missing. Characters the font lacks (the
// Chinese ones) come from the system's font fallback.
void pinfont(QWidget* w) {
  if (!w->testAttribute(Qt::WA_SetFont)) return;
  QFont f = w->font();
  if (f.pointSizeF() > 0) f.setPixelSize(qRound(f.pointSizeF() * 96 / 72));
  const QString family = f.family();
  if (family == QLatin1String("Arial"))
    f.setFamilies(
        {family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
  else if (family == QLatin1String("Verdana"))
    f.setFamilies({family, QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Bitstream Vera Sans")});
  w->setFont(f);
}

// Makes a label exactly as large as its text. A right-aligned label keeps
// its right edge where the layout put it.
void fittext(QLabel* l) {
  const QFontMetrics fm = l->fontMetrics();
  const QSize size(fm.horizontalAdvance(l->text()), fm.height());
  QRect r = l->geometry();
  if (l->alignment() & Qt::AlignRight) r.setLeft(r.right() + 1 - size.width());
  r.setSize(size);
  l->setGeometry(r);
}

}  // namespace

TFormAbout::TFormAbout(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::TFormAbout>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The face of a button behind everything; the texts keep the window-text
  // colour (a Button background role would turn them to button text).
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  pinfont(this);
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    pinfont(w);

  ui->Label1->setForegroundRole(QPalette::ButtonText);
  for (QLabel* l : {ui->Label5, ui->Label1, ui->Label2}) fittext(l);

  ui->RzURLLabel4->SetURL(QString::fromUtf8(HomePageAddress));
  ui->RzURLLabel4->SetCaption(QString::fromUtf8(HomePageAddress));
  ui->RzURLLabel1->SetURL(QStringLiteral("mailto:") +
                          QString::fromUtf8(MailAddress));
  ui->RzURLLabel1->SetCaption(QString::fromUtf8(MailAddress));

  // The first control in tab order starts with the focus.
  ui->Button1->setFocus(Qt::OtherFocusReason);
  connect(ui->Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::Button1Click() { reject(); }

// Centred on the screen at every showing, whatever the owner's position:
// the whole window, frame included. The window manager frames a new window
// only after it is shown, so until then the owner's frame stands in for its
// own (both come from the same window manager).
void TFormAbout::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous()) {
    const QWidget* framed = this;
    if (frameGeometry() == geometry() && parentWidget())
      framed = parentWidget()->window();
    const QRect f = framed->frameGeometry(), g = framed->geometry();
    const QMargins frame(g.left() - f.left(), g.top() - f.top(),
                         f.right() - g.right(), f.bottom() - g.bottom());
    const QRect screen =
        (parentWidget() ? parentWidget()->screen() : this->screen())
            ->geometry();
    QRect outer = rect().marginsAdded(frame);
    outer.moveCenter(screen.center());
    setGeometry(outer.marginsRemoved(frame));
  }
  QDialog::showEvent(Event);
  // Draw the focus from the start, so that the player sees what Enter and
  // Space act on; Qt otherwise draws it only after the first Tab (and clears
  // this on showing, hence here).
  setAttribute(Qt::WA_KeyboardFocusChange);
}

// The dialog has no default and no cancel button: Enter acts only on a
// focused push button, as a click, and Escape does nothing. (A plain QDialog
// would click its default button on Enter from anywhere and close on Escape.)
void TFormAbout::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
        button->click();
      return;
    case Qt::Key_Escape:
      return;
  }
  QDialog::keyPressEvent(Event);
}
