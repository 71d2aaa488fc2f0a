// Form: a top-level window of the program, with an optional menu bar above
// its client area and an optional status bar at the bottom of it.
//
// A form without an owner is a window of its own; a form with an owner is
// a secondary window of the owner's (it stays above it and shares its task
// bar entry). The frame kind, title-bar buttons, position and client size
// are properties, so that a Designer layout sets them. The form's font is
// that of the layout measured at 96 dots per inch (see DoCreate()) and its
// background the button face.
//
// Sizes come in two kinds. Width()/Height() are the outer size: frame, title
// bar and menu bar included. ClientWidth()/ClientHeight() are the area below
// the menu bar. Setting either kind resizes the window at once and lays out
// every child control again before returning, so their sizes are current
// right afterwards; the top-left corner of the frame stays where it is.
//
// The frame is the window manager's and is known only once it has framed
// the window; until then the form counts it as 0, or, for a secondary form,
// as its owner's. On X11 the form reads it from the window manager itself
// (the toolkit's own report is wrong while a window is being framed);
// elsewhere it takes the toolkit's word. An outer size is kept as a request
// and applied again when the frame turns out other than it was applied for;
// a centred form is centred again once, when its real frame is first known.
// Whatever size the window system settles on, the children are laid out for
// it and OnResize fires.
//
// Keys: OnKeyDown gets every key that no control of the form took, and what
// it drew on the form's images is shown at once (TImage::Update). Enter
// (Return or the keypad's) on a focused push button clicks it; there is no
// default or cancel button, so Escape does nothing. When a form is shown
// with no control focused, the first one in tab order takes the focus, and
// the focus is drawn from the start.
//
// Handlers the form calls (OnKeyDown, OnResize, OnCreate and the handlers
// bound with OnClick) run through the application object's guard (see
// Application.h). Closing the main form ends the application's event loop.
// The form owns its child controls (the toolkit's parent-child ownership).
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "platform/Keys.h"
#include "platform/Types.h"

class QAbstractButton;
class QAction;
class QEventLoop;

class TForm : public QMainWindow, public TObject {
  Q_OBJECT
  Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
  Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
  Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
  Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)

 public:
  // bsSingle: a fixed frame, the user cannot resize the window. Asked to
  // maximise (Qt's own title bar on Wayland offers it whatever the flags
  // say), such a form lets the window system do so for a moment and ends
  // as it was.
  enum TFormBorderStyle { bsSizeable, bsSingle };
  Q_ENUM(TFormBorderStyle)
  // The title-bar buttons. biSystemMenu brings the close box with it;
  // biMaximize only shows on a sizeable frame.
  enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
  Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
  Q_FLAG(TBorderIcons)
  // poScreenCenter: centred on the usable area of the screen (the owner's
  // screen for a secondary form) each time the program shows it; a form
  // larger than that area is placed at its top left.
  enum TPosition { poDesigned, poScreenCenter };
  Q_ENUM(TPosition)

  // Results of ShowModal().
  static constexpr int mrNone = 0;
  static constexpr int mrOk = 1;
  static constexpr int mrCancel = 2;

  using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key,
                                       TShiftState Shift)>;

  // A sizeable form with all title-bar buttons. Owner (may be null) becomes
  // its toolkit parent, which frees the form with itself.
  explicit TForm(QWidget* Owner = nullptr);
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  // A form placed at the centre of its screen goes there again, for a
  // screen whose size has changed under it (a page turned or resized);
  // any other form stays where it is.
  void FollowScreen();

  // Outer size: frame, title bar and menu bar included.
  int Width() const;
  int Height() const;
  void SetWidth(int Value);
  void SetHeight(int Value);

  // The area below the menu bar. A client size set before the form is first
  // shown is applied when it is shown, once the menu bar's height is known.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);

  // Shows the form modally: no other window of the program takes input
  // until it closes. The showing ends, with the form hidden, once it has
  // been closed or its ModalResult set; ModalResult is then mrCancel when
  // it was closed. On the desktop ShowModal() runs the event loop meanwhile
  // (timers tick on) and returns once the showing has ended, with
  // ModalResult. In a browser, whose main thread cannot run a nested event
  // loop, it returns at once with mrNone while the form stays shown
  // modally. So a caller must not rely on the result, and frees a form it
  // showed modally with Release(), not delete. The build picks the
  // implementation: desktop/FormModal.cpp for a desktop, web/FormModal.cpp
  // for the browser.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // A value other than mrNone ends a modal showing with that value.
  void SetModalResult(int Value);

  // Frees the form: at once when no modal showing of it runs; otherwise as
  // soon as that showing ends (in a browser, where ShowModal() returns
  // before the form closes). The caller must not use the form afterwards.
  // REQUIRES: the form was made with new.
  void Release();

  // Closes the form: hides it, ends its modal showing with mrCancel if one
  // runs, and on the main form ends the event loop.
  void Close();

  // Fired for every key pressed while the form is active that no control
  // took; Key is the virtual-key code (see Keys.h). Keys without a code are
  // not passed on.
  TKeyEvent OnKeyDown;
  // Fired after the window system changed the window's size on its own or
  // answered a resize late: every size change that the form did not make
  // itself inside SetWidth() and its kin. It fires once the toolkit has
  // handled the events at hand, for the size the window has then: a size
  // reported and taken back within them is never seen (moved to a screen of
  // another device pixel ratio, a window is first reported at its old size
  // in device pixels over the new ratio, then given its own size back).
  TNotifyEvent OnResize;
  // Fired by DoCreate(), once the form's layout has been built.
  TNotifyEvent OnCreate;

  // Calls Handler(this) when Item is chosen, or Button clicked.
  void OnClick(QAction* Item, TNotifyEvent Handler);
  void OnClick(QAbstractButton* Button, TNotifyEvent Handler);

 protected:
  // For constructors of derived forms, after building their layout: gives
  // every font set in the layout its pixel height at 96 dots per inch (so
  // texts fit their places on a screen of any resolution) and a metric twin
  // where the font itself is missing; then fires OnCreate.
  void DoCreate();

  bool event(QEvent* Event) override;
  bool nativeEvent(const QByteArray& EventType, void* Message,
                   qintptr* Result) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QMargins Frame() const;
  int MenuHeight(int Width) const;
  void UpdateFlags();
  // Resizes the toolkit window (menu bar included) and lays out the children.
  void Resize(int Width, int Height);
  void ApplyRequests();
  void Realign();
  void Centre();
  // The frame may have changed: meet the outer size asked for, and centre
  // again the first time the real frame is known.
  void FrameChanged();
  // The deferred half of resizeEvent(): fires OnResize.
  void Resized();
  // The form was hidden while a modal showing of it ran: ends the showing
  // (ModalResult mrCancel unless one was set) and frees the form later if
  // Release() was asked meanwhile. Also called by the destructor of a form
  // freed while the showing runs. Each system's own, like ShowModal().
  void ModalClosed();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ =
      TBorderIcons(biSystemMenu | biMinimize | biMaximize);
  TPosition position_ = poDesigned;
  // Requests still to be met; -1 for none.
  int outerWidth_ = -1;
  int outerHeight_ = -1;
  int clientWidth_ = -1;
  int clientHeight_ = -1;
  QMargins appliedFrame_;  // the frame the requests were last applied for
  bool resizing_ = false;  // inside Resize()
  bool resized_ = false;   // Resized() is on its way
  bool shown_ = false;
  bool recentred_ = false;  // centred again with the real frame
  QMargins centredFrame_;
  int modalResult_ = mrNone;
  bool modal_ = false;               // a modal showing runs
  bool release_ = false;             // Release() was asked while it ran
  QEventLoop* modalLoop_ = nullptr;  // the desktop's, while ShowModal() runs
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)
