// The browser's side of the controls: each an element of its own, placed in
// its parent's client area (Elements.h).
#include "platform/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Text.h"
#include "platform/web/Elements.h"

namespace {

// Makes the element of a control placed on Parent.
std::unique_ptr<TControl::Peer> MakePeer(TElementKind Kind, TControl* Parent,
                                         void* Owner) {
  auto peer = std::make_unique<TControl::Peer>();
  // Owner crosses to the page untyped, and zw_on_click() casts a button's straight back to
  // TButton, so each constructor passes its own this.
  peer->node = zw_element(Kind, Parent ? Parent->GetPeer()->client : 0, Owner);
  peer->client = peer->node;
  return peer;
}

// The part of Control's client area that its aligned controls fill.
TRect Inner(TControl* Control) {
  TControl::Peer* p = Control->GetPeer();
  TRect r = Rect(0, 0, p->width, p->height);
  if (auto* form = dynamic_cast<TForm*>(Control)) {
    if (TStatusBar* bar = form->StatusBar(); bar && bar->Visible())
      r.Bottom -= bar->Height();
  } else if (auto* panel = dynamic_cast<TPanel*>(Control);
             panel && panel->BevelOuter() == bvLowered) {
    // Leaves the lowered edge's one pixel free on each side: a panel of 100 by 50 gives 1, 1, 99,
    // 49.
    r = Rect(1, 1, p->width - 1, p->height - 1);
  }
  return r;
}

}  // namespace

std::string CssFont(const TFont& Font, double Ratio) {
  std::string css;
  if (Font.Style & fsItalic) css += "italic ";
  if (Font.Style & fsBold) css += "bold ";
  // Never below one pixel, however small the font or Ratio. Style, weight, size and faces must
  // come in this order for CSS to accept the font.
  css += std::to_string(std::max(1L, std::lround(FontPixels(Font) * Ratio)));
  css += "px ";
  // The page's faces (page.css): the layouts' Arial and Verdana by their
  // metric twins, and the Chinese face for everything else.
  if (Font.Name == "Arial")
    css += "\"Liberation Sans\", ";
  else if (Font.Name == "Verdana")
    css += "\"DejaVu Sans\", ";
  else if (!Font.Name.empty() && Font.Name.find('"') == std::string::npos)
    css += "\"" + Font.Name + "\", ";
  // A name holding a double quote would end its CSS string early, so it was left out above and
  // these faces serve alone.
  css += "\"WenQuanYi Micro Hei\", sans-serif";
  return css;
}

// SetBounds() on a child calls Realign() on that child in turn, so the layout runs down the whole
// tree. In a client area of 400 by 300 with a visible bar 20 high, the bar goes to 0, 280 and an
// alClient control gets 400 by 280.
void Realign(TControl* Control) {
  TControl::Peer* p = Control->GetPeer();
  const TRect inner = Inner(Control);
  for (TControl* child : p->children) {
    if (dynamic_cast<TStatusBar*>(child))
      child->SetBounds(0, p->height - child->Height(), p->width,
                       child->Height());
    else if (child->Align() == alClient)
      child->SetBounds(inner.Left, inner.Top, inner.Width(), inner.Height());
  }
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* Owner, TControl* Parent)
    : TComponent(Owner), parent_(Parent) {}

TControl::~TControl() {
  // Must come first: an owned control that sits on this one erases itself from peer_->children, so
  // the peer has to be there still.
  FreeComponents();
  if (parent_) std::erase(parent_->peer_->children, this);
  if (peer_) zw_remove(peer_->node);
}

// Constructors call this before anything that reads the peer, such as the bounds or the font. The
// parent's own peer must be attached already, as the child is entered in its list.
void TControl::Attach(std::unique_ptr<Peer> Value) {
  peer_ = std::move(Value);
  if (!peer_->client) peer_->client = peer_->node;
  if (parent_) parent_->peer_->children.push_back(this);
}

void TControl::Renamed() { ElementName(peer_->node, Name()); }

int TControl::Left() const { return peer_->left; }
int TControl::Top() const { return peer_->top; }
int TControl::Width() const { return peer_->width; }
int TControl::Height() const { return peer_->height; }

// The peer is updated before Realign() reads the new size from it. The parent is not laid out
// again here: its Realign() calls this method, and the two would never end.
void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  peer_->left = Left;
  peer_->top = Top;
  peer_->width = std::max(Width, 0);
  peer_->height = std::max(Height, 0);
  zw_place(peer_->node, Left, Top, peer_->width, peer_->height);
  Realign(this);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  if (parent_) Realign(parent_);
}

bool TControl::Visible() const { return peer_->visible; }

void TControl::SetVisible(bool Value) {
  peer_->visible = Value;
  zw_show(peer_->node, Value);
  // A status bar shown or hidden changes the room left for the parent's alClient controls.
  if (parent_) Realign(parent_);
}

void TControl::SetFont(const TFont& Value) {
  font_ = Value;
  ownFont_ = true;
  const std::string css = CssFont(Value);
  // The underline goes separately because a CSS font value cannot carry it.
  zw_font(peer_->node, css.data(), int(css.size()),
          (Value.Style & fsUnderline) != 0);
  // The window-text and button-text colours are the page's own text
  // colour; any other is the control's.
  zw_colour(peer_->node, Value.Color >> 24 ? -1 : int(Value.Color));
}

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(TControl* Parent) : TControl(Parent) {
  Attach(MakePeer(ekPanel, Parent, this));
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  bevelOuter_ = Value;
  zw_flag(GetPeer()->node, efLowered, Value == bvLowered);
  // The edge alters the inner area by a pixel on each side, so controls filling the panel must be
  // placed again.
  Realign(this);
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TForm* Parent) : TControl(Parent) {
  Attach(MakePeer(ekStatusBar, Parent, this));
  // Set before Realign(), which finds the bar through the form when it works out the room left
  // above it.
  Parent->statusBar_ = this;
  zw_flag(GetPeer()->node, efGrip, sizeGrip_);
  Realign(Parent);
}

void TStatusBar::SetHeight(int Value) {
  SetBounds(Left(), Top(), Width(), Value);
  // SetBounds() kept the old top, so the form must move the bar: going from 20 to 30 high in a
  // client area of 300, its top goes from 280 to 270.
  Realign(Parent());
}

void TStatusBar::SetSizeGrip(bool Value) {
  sizeGrip_ = Value;
  zw_flag(GetPeer()->node, efGrip, Value);
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TControl* Parent) : TControl(Parent) {
  Attach(MakePeer(ekLabel, Parent, this));
}

void TLabel::SetCaption(std::string_view Value) {
  caption_ = Value;
  ElementText(GetPeer()->node, Value);
  Fit();
}

void TLabel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  zw_flag(GetPeer()->node, efRight, Value == taRightJustify);
}

void TLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  Fit();
}

void TLabel::Fit() {
  if (!autoSize_) return;
  const TTextSize size = MeasureText(caption_, Font());
  int left = Left();
  // Keeps the right edge where it was: a label at 100, 50 wide, whose text now needs 30 moves to
  // 120, and still ends at 150.
  if (alignment_ == taRightJustify) left = Left() + Width() - size.Width;
  SetBounds(left, Top(), size.Width, size.Height);
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TControl* Parent) : TControl(Parent) {
  Attach(MakePeer(ekMemo, Parent, this));
}

std::string TMemo::Text() const {
  std::string text(256, '\0');
  for (;;) {
    // The result is the length the text needs, even beyond the buffer. A text of 1000 bytes does
    // not fit the first 256, so the buffer grows to 1000 and the call is made again.
    const int n = zw_value(GetPeer()->node, text.data(), int(text.size()));
    if (n <= int(text.size())) {
      text.resize(std::size_t(n));
      return text;
    }
    text.resize(std::size_t(n));
  }
}

void TMemo::SetText(std::string_view Value) {
  // No copy is kept on this side: the element holds the text, and Text() reads it back from there.
  ElementText(GetPeer()->node, Value);
}

void TMemo::SetReadOnly(bool Value) {
  readOnly_ = Value;
  zw_flag(GetPeer()->node, efReadOnly, Value);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TControl* Parent) : TControl(Parent) {
  Attach(MakePeer(ekButton, Parent, this));
}

void TButton::SetCaption(std::string_view Value) {
  caption_ = Value;
  ElementText(GetPeer()->node, Value);
}

void TButton::Click() {
  // Guarded here because zw_on_click() and zw_on_key() call Click() without a guard of their own.
  Guarded([&] {
    if (OnClick) OnClick(this);
  });
}
