// The browser's side of the link label: a link element that takes clicks,
// and the system's opener: a new tab that cannot reach back into the
// game's (dom.js's zw_open).
#include "platform/URLLabel.h"

#include "platform/Text.h"
#include "platform/web/Elements.h"

bool SystemOpenAddress(const std::string& Address) {
  return !Address.empty() && zw_open(Address.data(), int(Address.size())) != 0;
}

TRzURLLabel::TRzURLLabel(TControl* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  peer->node = zw_element(ekLink, Parent->GetPeer()->client, this);
  Attach(std::move(peer));
  ApplyColor();
}

void TRzURLLabel::SetCaption(std::string_view Value) {
  caption_ = Value;
  ElementText(GetPeer()->node, Value);
  SetBounds(Left(), Top(), MeasureText(caption_, Font()).Width, Height());
}

void TRzURLLabel::ApplyColor() {
  zw_colour(GetPeer()->node,
            int((visited_ ? visitedColor_ : unvisitedColor_) & 0xFFFFFF));
}
