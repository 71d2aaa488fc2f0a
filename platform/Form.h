// Form: a top-level window with a menu bar, a client area and a status bar.
//
// Sizes come in two kinds. Width()/Height() are the outer size: frame, title
// bar and menu bar included. ClientWidth()/ClientHeight() are the area below
// the menu bar. Setting either kind resizes the window at once and lays out
// every child control again before returning, so their sizes are current
// right afterwards; the top-left corner of the frame stays where it is.
//
// The frame's size is the window manager's, known only once it has framed
// the window; until then the form counts it as 0. On X11 the form reads the
// frame from the window manager itself (_NET_FRAME_EXTENTS) and hears when it
// changes; elsewhere it takes the toolkit's word, looked at again whenever
// the window moves, resizes or paints. An outer size is kept as a request:
// when the frame turns out other than the one it was applied for, the form
// applies it again, so the window ends up at the outer size asked for.
// Centring likewise happens again once, when the real frame is first known.
// A window manager answers a resize after the call has returned, sometimes
// with another size: whatever size arrives, the children are laid out for
// it and OnResize fires.
//
// The frame kind, title-bar buttons, position and client size are
// properties, so that a Designer layout can set them.
//
// Handlers the form calls (OnKeyDown, OnResize, OnCreate and menu commands
// bound with OnClick) are guarded by the application object: an exception
// they throw is reported there and goes no further. Closing the main form
// ends the application's event loop. The form owns its child controls (the
// toolkit's parent-child ownership).
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "platform/Keys.h"
#include "platform/Types.h"

class QAction;

class TForm : public QMainWindow, public TObject {
  Q_OBJECT
  Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
  Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
  Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
  Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)

 public:
  // bsSingle: a fixed frame, the user cannot resize the window.
  enum TFormBorderStyle { bsSizeable, bsSingle };
  Q_ENUM(TFormBorderStyle)
  // The title-bar buttons. biSystemMenu brings the close box with it;
  // biMaximize only shows on a sizeable frame.
  enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
  Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
  Q_FLAG(TBorderIcons)
  // poScreenCenter: centred on its screen when first shown.
  enum TPosition { poDesigned, poScreenCenter };
  Q_ENUM(TPosition)

  using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key,
                                       TShiftState Shift)>;

  // A sizeable form with all title-bar buttons. Owner (may be null) becomes
  // its toolkit parent.
  explicit TForm(QWidget* Owner = nullptr);
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }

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

  // Closes the form; on the main form this ends the event loop.
  void Close();

  // Fired for every key pressed while the form is active; Key is the
  // virtual-key code (see Keys.h). Keys without a code are not passed on.
  TKeyEvent OnKeyDown;
  // Fired after the window system changed the window's size on its own or
  // answered a resize late: every size change that the form did not make
  // itself inside SetWidth() and its kin.
  TNotifyEvent OnResize;
  // Fired by DoCreate(), once the form's layout has been built.
  TNotifyEvent OnCreate;

  // Calls Handler(this) when Item is chosen.
  void OnClick(QAction* Item, TNotifyEvent Handler);

 protected:
  // For constructors of derived forms, after building their layout.
  void DoCreate();

  bool event(QEvent* Event) override;
  bool nativeEvent(const QByteArray& EventType, void* Message,
                   qintptr* Result) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void Handle(const std::function<void()>& Handler);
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
  bool shown_ = false;
  bool recentred_ = false;  // centred again with the real frame
  QMargins centredFrame_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)
