// Components: what a form is made of. A layout (resources/*.ui, turned into
// code at build time) makes them; the program finds them by name.
//
// A component has an owner, which frees it with itself: newest first, each
// before the owner's own toolkit side goes. A control is a component that
// shows: its owner is also the control it is placed on (its parent), a form
// or a panel, and its place is in pixels of the parent's client area.
//
// Each class here is a contract. Its state that means the same on every
// system lives here; what it looks like and how it takes input is its
// toolkit's side, the Peer, which each toolkit defines in a folder of its
// own (platform/qt/, platform/web/). Nothing here names a toolkit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Types.h"

class TForm;

class TComponent : public TObject {
 public:
  // Owner (may be null) frees the component with itself.
  explicit TComponent(TComponent* Owner);
  // Frees the components it owns, newest first, and leaves its owner.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  // The name the layout gives it ("Panel1", "N13"), by which tests and the
  // toolkit's own tools find it.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);

  // The component owned by this one that is named Name; null when none is.
  TComponent* FindComponent(const std::string& Name) const;

 protected:
  // Tells the toolkit's side the new name.
  virtual void Renamed() {}
  // Frees the components it owns now, newest first (a control's destructor
  // does, before its toolkit side goes).
  void FreeComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> owned_;  // in order of making
};

// How a control fills its parent. alClient: all of the parent's client
// area that no other aligned control takes (one such control a parent).
enum TAlign { alNone, alClient };

// Where a text stands in a control's width.
enum TAlignment { taLeftJustify, taRightJustify };

class TControl : public TComponent {
 public:
  // The toolkit's side of a control; each toolkit defines it.
  struct Peer;

  ~TControl() override;

  // The control the control is placed on: a form or a panel; null for a
  // form.
  TControl* Parent() const { return parent_; }

  // The place in the parent's client area: Left and Top of its top-left
  // corner, its Width and Height.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int Left, int Top, int Width, int Height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);

  bool Visible() const;
  void SetVisible(bool Value);

  // The font of the control's texts: the one set, or until one is set its
  // parent's (for a form, the toolkit's default). Its Color may be a
  // system colour (clWindowText, clBtnText).
  TFont Font() const;
  void SetFont(const TFont& Value);

  // For the toolkit: its side of the control, for the control's whole life.
  Peer* GetPeer() const { return peer_.get(); }

 protected:
  // A control placed on Parent, which owns it. The derived class's
  // constructor gives it its peer (Attach).
  explicit TControl(TControl* Parent) : TControl(Parent, Parent) {}
  // A form: owned by Owner (may be null), placed on nothing.
  TControl(TComponent* Owner, TControl* Parent);
  void Attach(std::unique_ptr<Peer> Peer);
  void Renamed() override;

 private:
  TControl* parent_;
  TAlign align_ = alNone;
  bool ownFont_ = false;
  TFont font_;
  std::unique_ptr<Peer> peer_;
};

// A panel: a plain area of the button face that holds other controls,
// with a lowered one-pixel edge (bvLowered) or none (bvNone).
enum TBevelCut { bvNone, bvLowered };

class TPanel : public TControl {
 public:
  explicit TPanel(TControl* Parent);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value);

 private:
  TBevelCut bevelOuter_ = bvNone;
};

// A status bar: a strip along the bottom of its form's client area,
// SetHeight pixels high, below every other control. It shows no text and
// no panels; SizeGrip is the grip in its corner for resizing the window.
class TStatusBar : public TControl {
 public:
  // REQUIRES: Parent is a form, which has no status bar yet.
  explicit TStatusBar(TForm* Parent);
  void SetHeight(int Value);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool Value);

 private:
  bool sizeGrip_ = true;
};

// A label: one line of text in its font, on its parent's background (no
// background of its own). With AutoSize the label is exactly as large as
// its text, now and after every change of caption or font; a right-aligned
// label then keeps its right edge where it was.
class TLabel : public TControl {
 public:
  explicit TLabel(TControl* Parent);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view Value);  // UTF-8
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);

 private:
  void Fit();

  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = false;
};

// A memo: lines of text in a box with a flat one-pixel border, without
// scroll bars or wrapping. A read-only memo can be selected in and
// scrolled by keys, not edited. It is a tab stop; Tab moves the focus on
// rather than into the text.
class TMemo : public TControl {
 public:
  explicit TMemo(TControl* Parent);

  // The lines, joined by "\n" (UTF-8).
  std::string Text() const;
  void SetText(std::string_view Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);

 private:
  bool readOnly_ = false;
};

// A push button with a caption. A click (the mouse, or Space or Enter
// while it has the focus) calls OnClick through the application's guard.
// It is neither the default nor the cancel button of its form.
class TButton : public TControl {
 public:
  explicit TButton(TControl* Parent);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view Value);  // UTF-8

  // Clicks the button as the player would.
  void Click();

  TNotifyEvent OnClick;

 private:
  std::string caption_;
};
