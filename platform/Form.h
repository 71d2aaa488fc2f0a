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
// Handlers the form calls (OnKeyDown, OnResize, OnCreate, and its
// controls' and menu items' OnClick) run through the application object's
// guard (see Application.h). Closing the main form ends the application's
// event loop. The form owns its components (Controls.h) and the forms it
// is the owner of, and frees them with itself.
//
// The form's toolkit side (Peer) is its toolkit's; how it shows modally is
// the system's (desktop/FormModal.cpp over Qt, web/Form.cpp in a browser).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/Types.h"

class TMainMenu;
class TStatusBar;

class TForm : public TControl {
 public:
  // bsSingle: a fixed frame, the user cannot resize the window. Asked to
  // maximise (Qt's own title bar on Wayland offers it whatever the flags
  // say), such a form lets the window system do so for a moment and ends
  // as it was.
  enum TFormBorderStyle { bsSizeable, bsSingle };
  // The title-bar buttons. biSystemMenu brings the close box with it;
  // biMaximize only shows on a sizeable frame.
  enum TBorderIcon : unsigned {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4
  };
  using TBorderIcons = unsigned;  // TBorderIcon flags
  // poScreenCenter: centred on the usable area of the screen (the owner's
  // screen for a secondary form) each time the program shows it; a form
  // larger than that area is placed at its top left.
  enum TPosition { poDesigned, poScreenCenter };

  // Results of ShowModal().
  static constexpr int mrNone = 0;
  static constexpr int mrOk = 1;
  static constexpr int mrCancel = 2;

  using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key,
                                       TShiftState Shift)>;

  // A sizeable, hidden form with all title-bar buttons. Owner (may be null)
  // frees the form with itself; a form owned by a form is its secondary
  // window.
  explicit TForm(TForm* Owner);
  ~TForm() override;

  // The title.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view Value);  // UTF-8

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

  // The menu bar and the status bar; null while the form has none. Each
  // is set by its constructor (Menus.h, Controls.h).
  TMainMenu* Menu() const { return menu_; }
  TStatusBar* StatusBar() const { return statusBar_; }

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

  // The order in which Tab moves the focus among Controls, the first of
  // them first. REQUIRES: each is a control of this form.
  void SetTabOrder(const std::vector<TControl*>& Controls);

  // Shows the form, not modally.
  void Show();
  bool Visible() const;

  // Shows the form modally: no other window of the program takes input
  // until it closes. The showing ends, with the form hidden, once it has
  // been closed or its ModalResult set; ModalResult is then mrCancel when
  // it was closed. On the desktop ShowModal() runs the event loop meanwhile
  // (timers tick on) and returns once the showing has ended, with
  // ModalResult. In a browser, whose main thread cannot run a nested event
  // loop, it returns at once with mrNone while the form stays shown
  // modally. So a caller must not rely on the result, and frees a form it
  // showed modally with Release(), not delete.
  int ShowModal();
  int ModalResult() const;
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
  // not passed on. What the handler drew on the form's images is shown at
  // once (TImage::Update).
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

 protected:
  // For constructors of derived forms, after building their layout: gives
  // every font set in the layout its pixel height at 96 dots per inch (so
  // texts fit their places on a screen of any resolution) and a metric twin
  // where the font itself is missing; then fires OnCreate.
  void DoCreate();

 private:
  friend class TMainMenu;
  friend class TStatusBar;

  std::string caption_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = poDesigned;
  TMainMenu* menu_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
};
