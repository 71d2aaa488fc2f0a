#include "platform/Form.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Keys.h"
#include "platform/qt/WaylandMaximise.h"
#include "platform/qt/Widgets.h"
#include "platform/qt/X11Frame.h"

namespace {

// A font stored in a layout measured at 96 dots per inch in Windows' core
// fonts: its pixel height there, and the metric twin that stands in where
// the font itself is missing. Characters the font lacks (the Chinese ones)
// come from the system's font fallback.
void PinFont(QWidget* Widget) {
  if (!Widget->testAttribute(Qt::WA_SetFont)) return;
  QFont f = Widget->font();
  if (f.pointSizeF() > 0) f.setPixelSize(qRound(f.pointSizeF() * 96 / 72));
  const QString family = f.family();
  if (const QStringList twins = StandIns(family); !twins.isEmpty())
    f.setFamilies(QStringList{family} + twins);
  Widget->setFont(f);
}

}  // namespace

QtForm::QtForm(TForm* Form, QWidget* Owner) : QMainWindow(Owner), form_(Form) {
  // The face of a button behind everything; texts keep the window-text
  // colour (a Button background role would turn them to button text).
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  // The client area, where the form's controls go.
  setCentralWidget(new QWidget(this));
  UpdateFlags();
}

QtForm::~QtForm() {
  // Freed while a modal showing of it runs: the showing ends with it
  // (ShowModal() on the desktop would otherwise wait for it for ever).
  if (modal_) {
    release_ = false;  // being freed already
    ModalClosed();
  }
  // Freed by the toolkit first: the form goes with its window, which it
  // must not free again.
  if (TForm* form = std::exchange(form_, nullptr)) {
    form->GetPeer()->widget = nullptr;
    delete form;
  }
}

void QtForm::ApplyBorderStyle() {
  if (form_->BorderStyle() == TForm::bsSizeable) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(size());
  }
}

void QtForm::UpdateFlags() {
  const TForm::TBorderIcons icons =
      form_ ? form_->BorderIcons()
            : TForm::biSystemMenu | TForm::biMinimize | TForm::biMaximize;
  const bool sizeable = !form_ || form_->BorderStyle() == TForm::bsSizeable;
  Qt::WindowFlags f = (parentWidget() ? Qt::Dialog : Qt::Window) |
                      Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (icons & TForm::biSystemMenu)
    f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons & TForm::biMinimize) f |= Qt::WindowMinimizeButtonHint;
  if ((icons & TForm::biMaximize) && sizeable)
    f |= Qt::WindowMaximizeButtonHint;
  const bool visible = isVisible();
  setWindowFlags(f);
  // Changing the flags hides a shown window. Shown again as it was, not as
  // the window system shows a new window (full screen, in the browser).
  if (visible) setVisible(true);
}

// ------------------------------------------------------------------ sizes

QMargins QtForm::Frame() const {
  if (!testAttribute(Qt::WA_WState_Created)) return {};
  // On X11 the window manager's word alone (X11Frame.h says why); elsewhere
  // the toolkit's.
  if (const std::optional<QMargins> x = X11FrameExtents(internalWinId()))
    return *x;
  if (X11Running()) return {};  // not framed (yet), or no window manager
  const QRect f = frameGeometry();
  const QRect g = geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                  f.bottom() - g.bottom());
}

int QtForm::MenuHeight(int Width) const {
  const QWidget* menu = menuWidget();
  if (!menu || menu->isHidden()) return 0;
  // As the toolkit's layouts measure a menu bar.
  int h = menu->heightForWidth(std::max(Width, menu->minimumWidth()));
  if (h < 0) h = menu->sizeHint().height();
  return std::clamp(h, menu->minimumHeight(), menu->maximumHeight());
}

int QtForm::OuterWidth() const {
  const QMargins f = Frame();
  return width() + f.left() + f.right();
}

int QtForm::OuterHeight() const {
  const QMargins f = Frame();
  return height() + f.top() + f.bottom();
}

int QtForm::ClientHeight() const { return height() - MenuHeight(width()); }

void QtForm::SetOuterWidth(int Value) {
  // The same request again, with the same frame, only lays the children out
  // again: a window manager that keeps another size is not asked over and
  // over.
  if (Value == outerWidth_ && Frame() == appliedFrame_) return Realign();
  outerWidth_ = Value;
  clientWidth_ = -1;
  ApplyRequests();
}

void QtForm::SetOuterHeight(int Value) {
  if (Value == outerHeight_ && Frame() == appliedFrame_) return Realign();
  outerHeight_ = Value;
  clientHeight_ = -1;
  ApplyRequests();
}

void QtForm::SetClientWidth(int Value) {
  clientWidth_ = Value;
  outerWidth_ = -1;
  ApplyRequests();
}

void QtForm::SetClientHeight(int Value) {
  clientHeight_ = Value;
  outerHeight_ = -1;
  ApplyRequests();
}

void QtForm::ApplyRequests() {
  // Only an outer size needs the frame.
  const bool outer = outerWidth_ >= 0 || outerHeight_ >= 0;
  const QMargins frame = outer ? Frame() : appliedFrame_;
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

void QtForm::Resize(int Width, int Height) {
  resizing_ = true;
  if (form_->BorderStyle() == TForm::bsSingle)
    setFixedSize(Width, Height);
  else
    resize(Width, Height);
  Realign();
  resizing_ = false;
}

void QtForm::Realign() {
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

void QtForm::Centre() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* s = (owner ? owner : this)->screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  // Until the window manager has framed a secondary form, its owner's frame
  // (from the same window manager) stands in for its own.
  QMargins f = Frame();
  if (const auto* o = qobject_cast<const QtForm*>(owner); o && f.isNull())
    f = o->Frame();
  const QSize outer = size().grownBy(f);
  // Placed by its client area: where the frame goes is the window
  // manager's business, and the toolkit's idea of it may be stale. A form
  // larger than the area keeps its title bar in it.
  const QPoint client(
      area.left() + std::max(area.width() - outer.width(), 0) / 2 + f.left(),
      area.top() + std::max(area.height() - outer.height(), 0) / 2 + f.top());
  setGeometry(QRect(client, size()));
  centredFrame_ = f;
}

void QtForm::FollowScreen() {
  if (form_->Position() == TForm::poScreenCenter && isVisible()) Centre();
}

void QtForm::FrameChanged() {
  // Not while the window's size is let go for a maximise being refused
  // (WaylandMaximise.h): the compositor holds it to its own meanwhile.
  if (form_->BorderStyle() == TForm::bsSingle && minimumSize() != maximumSize())
    return;
  const QMargins f = Frame();
  if ((outerWidth_ >= 0 || outerHeight_ >= 0) && f != appliedFrame_)
    ApplyRequests();
  // Centred once more when the real frame is first known, before the
  // player can have moved the window.
  if (form_->Position() == TForm::poScreenCenter && !recentred_ &&
      !f.isNull() && f != centredFrame_) {
    recentred_ = true;
    Centre();
  }
}

// ------------------------------------------------------------------ events

void QtForm::SetModalResult(int Value) {
  modalResult_ = Value;
  if (Value != TForm::mrNone && modal_) hide();  // hideEvent ends the showing
}

void QtForm::Release() {
  if (modal_)
    release_ = true;  // ModalClosed() frees it
  else
    delete form_;
}

void QtForm::PinFonts() {
  PinFont(this);
  for (QWidget* w : findChildren<QWidget*>()) PinFont(w);
}

bool QtForm::event(QEvent* Event) {
  const QEvent::Type type = Event->type();
  const bool result = QMainWindow::event(Event);
  // Where the window system does not report frame changes, look whenever
  // the window moves, resizes or paints; not inside the toolkit's own
  // handling of the event, though. The form is read only for those three:
  // other events may have freed it (a deferred delete after Release()).
  if ((type == QEvent::Move || type == QEvent::Resize ||
       type == QEvent::Paint) &&
      shown_ && !X11Running())
    QMetaObject::invokeMethod(this, &QtForm::FrameChanged,
                              Qt::QueuedConnection);
  return result;
}

bool QtForm::nativeEvent(const QByteArray& EventType, void* Message,
                         qintptr* Result) {
  if (IsFrameExtentsChange(EventType, Message, internalWinId()))
    QMetaObject::invokeMethod(this, &QtForm::FrameChanged,
                              Qt::QueuedConnection);
  return QMainWindow::nativeEvent(EventType, Message, Result);
}

void QtForm::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous()) {
    if (!shown_) {
      shown_ = true;
      ApplyRequests();  // the menu bar's height is known now
    }
    if (form_->Position() == TForm::poScreenCenter) {
      recentred_ = false;
      Centre();
    }
    if (!focusWidget()) focusNextPrevChild(true);
  }
  QMainWindow::showEvent(Event);
  RefuseMaximiseOnWayland(this);
  // Draw the focus from the start, so that the player sees what Enter and
  // Space act on; the toolkit otherwise draws it only after the first Tab
  // (and clears this on showing, hence here).
  setAttribute(Qt::WA_KeyboardFocusChange);
}

void QtForm::hideEvent(QHideEvent* Event) {
  QMainWindow::hideEvent(Event);
  // Hidden by the program, not minimised by the window system.
  if (modal_ && !Event->spontaneous()) ModalClosed();
}

void QtForm::closeEvent(QCloseEvent* Event) {
  QMainWindow::closeEvent(Event);
  if (!Event->isAccepted()) return;
  // A modal showing ends when the form hides, right after this.
  if (Application && form_ && Application->MainForm() == form_)
    Application->Terminate();
}

void QtForm::keyPressEvent(QKeyEvent* Event) {
  // As in a dialog without a default button: Enter acts only on a focused
  // push button, as a click.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
      return;
    }
  std::uint16_t key =
      VirtualKey(Event->key(), Event->modifiers().testFlag(Qt::KeypadModifier));
  if (key != 0 && form_ && form_->OnKeyDown) {
    QPointer<QtForm> alive(this);
    Guarded([&] {
      form_->OnKeyDown(form_, key, ShiftState(Event->modifiers().toInt()));
    });
    if (!alive) return;
    // What the key drew goes to the screen now, not with the next frame.
    for (QtImage* image : findChildren<QtImage*>()) image->Update();
  }
  QMainWindow::keyPressEvent(Event);
}

void QtForm::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  if (resizing_ || resized_) return;
  resized_ = true;
  QMetaObject::invokeMethod(this, &QtForm::Resized, Qt::QueuedConnection);
}

void QtForm::Resized() {
  resized_ = false;
  if (form_ && form_->OnResize) Guarded([&] { form_->OnResize(form_); });
}

// ------------------------------------------------------------------ TForm

QtForm* QtWindow(const TForm* Form) {
  return Form ? static_cast<QtForm*>(Form->GetPeer()->widget.data()) : nullptr;
}

TForm* FormOf(const QWidget* Window) {
  const auto* window = qobject_cast<const QtForm*>(Window);
  return window ? window->Form() : nullptr;
}

TForm::TForm(TForm* Owner) : TControl(Owner, nullptr) {
  auto peer = std::make_unique<Peer>();
  auto* window = new QtForm(this, QtWindow(Owner));
  peer->widget = window;
  peer->client = window->centralWidget();
  Attach(std::move(peer));
}

TForm::~TForm() {
  // The components go while the window still knows its form; then the
  // window, unless it is the toolkit that frees it (and this form with it).
  FreeComponents();
  if (QtForm* window = QtWindow(this)) window->Detach();
}

void TForm::SetCaption(std::string_view Value) {
  caption_ = Value;
  QtWindow(this)->setWindowTitle(ToQString(Value));
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  borderStyle_ = Value;
  QtWindow(this)->UpdateFlags();
  QtWindow(this)->ApplyBorderStyle();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  borderIcons_ = Value;
  QtWindow(this)->UpdateFlags();
}

void TForm::FollowScreen() { QtWindow(this)->FollowScreen(); }

int TForm::Width() const { return QtWindow(this)->OuterWidth(); }
int TForm::Height() const { return QtWindow(this)->OuterHeight(); }
void TForm::SetWidth(int Value) { QtWindow(this)->SetOuterWidth(Value); }
void TForm::SetHeight(int Value) { QtWindow(this)->SetOuterHeight(Value); }
int TForm::ClientWidth() const { return QtWindow(this)->width(); }
int TForm::ClientHeight() const { return QtWindow(this)->ClientHeight(); }
void TForm::SetClientWidth(int Value) { QtWindow(this)->SetClientWidth(Value); }
void TForm::SetClientHeight(int Value) {
  QtWindow(this)->SetClientHeight(Value);
}

void TForm::SetTabOrder(const std::vector<TControl*>& Controls) {
  for (std::size_t i = 1; i < Controls.size(); ++i)
    QWidget::setTabOrder(QtWidget(Controls[i - 1]), QtWidget(Controls[i]));
}

void TForm::Show() {
  // At the size the form has made for itself: show() would make a window
  // full screen where the window system prefers that (the browser).
  QtWindow(this)->setVisible(true);
}

bool TForm::Visible() const { return QtWindow(this)->isVisible(); }

int TForm::ShowModal() { return QtWindow(this)->ShowModal(); }
int TForm::ModalResult() const { return QtWindow(this)->ModalResult(); }
void TForm::SetModalResult(int Value) { QtWindow(this)->SetModalResult(Value); }
void TForm::Release() { QtWindow(this)->Release(); }
void TForm::Close() { QtWindow(this)->Close(); }

void TForm::DoCreate() {
  QtWindow(this)->PinFonts();
  if (OnCreate) Guarded([&] { OnCreate(this); });
}
