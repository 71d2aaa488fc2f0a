#include "ui/UnitFormAbout.h"

#include <QLabel>

#include "ui_UnitFormAbout.h"

TFormAbout* FormAbout = nullptr;

namespace {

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
    : TForm(Owner), ui(std::make_unique<Ui::TFormAbout>()) {
  ui->setupUi(this);
  OnClick(ui->Button1, [this](TObject* s) { Button1Click(s); });
  DoCreate();

  // The title in the button-text colour; the other texts keep the
  // window-text colour.
  ui->Label1->setForegroundRole(QPalette::ButtonText);
  for (QLabel* l : {ui->Label5, ui->Label1, ui->Label2}) fittext(l);

  ui->RzURLLabel4->SetURL(QString::fromUtf8(HomePageAddress));
  ui->RzURLLabel4->SetCaption(QString::fromUtf8(HomePageAddress));
  ui->RzURLLabel1->SetURL(QStringLiteral("mailto:") +
                          QString::fromUtf8(MailAddress));
  ui->RzURLLabel1->SetCaption(QString::fromUtf8(MailAddress));
}

TFormAbout::~TFormAbout() {
  if (FormAbout == this) FormAbout = nullptr;
}

void TFormAbout::Button1Click(TObject*) { Close(); }
