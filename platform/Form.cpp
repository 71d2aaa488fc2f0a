#include "platform/Form.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "platform/Application.h"

TForm::TForm(QWidget* Owner) : QMainWindow(Owner) { UpdateFlags(); }

TForm::~TForm() = default;

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  borderStyle_ = Value;
  UpdateFlags();
  if (Value == bsSizeable) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(size());
  }
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  borderIcons_ = Value;
  UpdateFlags();
}

void TForm::UpdateFlags() {
  Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint |
                      Qt::WindowTitleHint;
  if (borderIcons_ & biSystemMenu)
    f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (borderIcons_ & biMinimize) f |= Qt::WindowMinimizeButtonHint;
  if ((borderIcons_ & biMaximize) && borderStyle_ == bsSizeable)
    f |= Qt::WindowMaximizeButtonHint;
  const bool visible = isVisible();
  setWindowFlags(f);
  if (visible) show();  // changing the flags hides a shown window
}

// ------------------------------------------------------------------ sizes

QMargins TForm::Frame() const {
  const QRect f = frameGeometry();
  const QRect g = geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(),
                  f.right() - g.right(), f.bottom() - g.bottom());
}

int TForm::MenuHeight(int Width) const {
  const QWidget* menu = menuWidget();
  if (!menu || menu->isHidden()) return 0;
  // As the toolkit's layouts measure a menu bar.
  int h = menu->heightForWidth(std::max(Width, menu->minimumWidth()));
  if (h < 0) h = menu->sizeHint().height();
  return std::clamp(h, menu->minimumHeight(), menu->maximumHeight());
}

int TForm::Width() const { return frameGeometry().width(); }
int TForm::Height() const { return frameGeometry().height(); }

int TForm::ClientWidth() const { return width(); }
int TForm::ClientHeight() const { return height() - MenuHeight(width()); }

void TForm::SetWidth(int Value) {
  // The same request again, with the same frame, only lays the children out
  // again: a window manager that keeps another size is not asked over and
  // over.
  if (Value == outerWidth_ && Frame() == appliedFrame_) return Realign();
  outerWidth_ = Value;
  clientWidth_ = -1;
  ApplyRequests();
}

void TForm::SetHeight(int Value) {
  if (Value == outerHeight_ && Frame() == appliedFrame_) return Realign();
  outerHeight_ = Value;
  clientHeight_ = -1;
  ApplyRequests();
}

void TForm::SetClientWidth(int Value) {
  clientWidth_ = Value;
  outerWidth_ = -1;
  ApplyRequests();
}

void TForm::SetClientHeight(int Value) {
  clientHeight_ = Value;
  outerHeight_ = -1;
  ApplyRequests();
}

void TForm::ApplyRequests() {
  const QMargins frame = Frame();
  appliedFrame_ = frame;
  int w = width();
  if (outerWidth_ >= 0)
    w = outerWidth_ - frame.left() - frame.right();
  else if (clientWidth_ >= 0)
    w = clientWidth_;
  int h = height();
  if (outerHeight_ >= 0)
    h = outerHeight_ - frame.top() - frame.bottom();
  else if (clientHeight_ >= 0)
    h = clientHeight_ + MenuHeight(w);
  Resize(std::max(w, 1), std::max(h, 1));
}

void TForm::Resize(int Width, int Height) {
  resizing_ = true;
  if (borderStyle_ == bsSingle)
    setFixedSize(Width, Height);
  else
    resize(Width, Height);
  Realign();
  resizing_ = false;
}

void TForm::Realign() {
  // Top-down, so that each layout works from its widget's new size. This
  // also holds for a hidden form, whose resize events wait until it shows.
  auto relayout = [](QWidget* w) {
    if (QLayout* l = w->layout()) {
      l->invalidate();
      l->activate();
    }
  };
  relayout(this);
  for (QWidget* child : findChildren<QWidget*>())
    if (!child->isWindow()) relayout(child);
}

void TForm::Centre() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(area.left() + (area.width() - outer.width()) / 2,
       area.top() + (area.height() - outer.height()) / 2);
  centredFrame_ = Frame();
}

// ------------------------------------------------------------------ events

void TForm::Close() { close(); }

void TForm::OnClick(QAction* Item, TNotifyEvent Handler) {
  connect(Item, &QAction::triggered, this,
          [this, Handler] { Handle([&] { Handler(this); }); });
}

void TForm::DoCreate() {
  if (OnCreate) Handle([&] { OnCreate(this); });
}

void TForm::Handle(const std::function<void()>& Handler) {
  if (Application)
    Application->Guard(Handler);
  else
    Handler();
}

bool TForm::event(QEvent* Event) {
  const bool result = QMainWindow::event(Event);
  if (!shown_) return result;
  if (Event->type() == QEvent::Paint && !framed_) {
    // The first paint comes once the window manager has framed and mapped
    // the window: centre again with the real frame, before the player can
    // have moved it.
    framed_ = true;
    if (position_ == poScreenCenter && Frame() != centredFrame_)
      QMetaObject::invokeMethod(this, &TForm::Centre, Qt::QueuedConnection);
  }
  if ((Event->type() == QEvent::Move || Event->type() == QEvent::Resize ||
       Event->type() == QEvent::Paint) &&
      (outerWidth_ >= 0 || outerHeight_ >= 0) && Frame() != appliedFrame_) {
    // The frame turned out other than the outer size was set for: set it
    // again, from the event loop rather than inside the toolkit's own
    // handling of this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (Frame() != appliedFrame_) ApplyRequests();
        },
        Qt::QueuedConnection);
  }
  return result;
}

void TForm::showEvent(QShowEvent* Event) {
  if (!shown_ && !Event->spontaneous()) {
    shown_ = true;
    ApplyRequests();  // the menu bar's height is known now
    if (position_ == poScreenCenter) Centre();
  }
  QMainWindow::showEvent(Event);
}

void TForm::closeEvent(QCloseEvent* Event) {
  QMainWindow::closeEvent(Event);
  if (Event->isAccepted() && Application && Application->MainForm() == this)
    Application->Terminate();
}

void TForm::keyPressEvent(QKeyEvent* Event) {
  std::uint16_t key = VirtualKey(
      Event->key(), Event->modifiers().testFlag(Qt::KeypadModifier));
  if (key != 0 && OnKeyDown)
    Handle([&] {
      OnKeyDown(this, key, ShiftState(Event->modifiers().toInt()));
    });
  QMainWindow::keyPressEvent(Event);
}

void TForm::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  if (!resizing_ && OnResize) Handle([&] { OnResize(this); });
}
