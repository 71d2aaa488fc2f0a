// TRzURLLabel: a label whose caption is a link. A click with the left mouse
// button hands its target to the system's default handler for that kind of
// address (the web browser for http and https, the mail program for mailto).
//
// The caption is drawn in the label's font, in the unvisited colour, with no
// background of its own; the pointer over it is a hand. When the system takes
// the address, the label counts as visited for the rest of its life and
// draws its caption in the visited colour. When it does not, nothing is shown
// and the label stays as it was. The label takes no keyboard focus, is no tab
// stop, has no hover colour and does not blink.
//
// Addresses are opened through OpenAddress() below, which tests replace so
// that no browser starts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Types.h"

class TRzURLLabel : public TControl {
 public:
  explicit TRzURLLabel(TControl* Parent);

  // The address a click opens.
  const std::string& URL() const { return url_; }
  void SetURL(std::string_view Value) { url_ = Value; }

  // Sets the text shown and makes the label exactly as wide as that text in
  // its current font; its left edge, top and height stay as they are.
  // REQUIRES: the label's font is final (set it first).
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view Value);  // UTF-8

  TColor UnvisitedColor() const { return unvisitedColor_; }
  void SetUnvisitedColor(TColor Value);
  TColor VisitedColor() const { return visitedColor_; }
  void SetVisitedColor(TColor Value);

  // True once a click has opened the target.
  bool Visited() const { return visited_; }

  // What the toolkit's side calls for a click with the left mouse button
  // (pressed and released on the label): opens the target, and marks the
  // label visited when the system took it.
  void Click();

 private:
  // Shows the caption in the colour of its state (visited or not).
  void ApplyColor();

  std::string url_;
  std::string caption_;
  TColor unvisitedColor_ = RGBColor(0, 0, 255);
  TColor visitedColor_ = RGBColor(128, 0, 128);
  bool visited_ = false;
};

// Opens Address with the system's default handler for its kind. Returns true
// when the system took it, false when it could not (an empty or malformed
// address, no handler); shows nothing on failure. Note that on Linux success
// means the desktop's opener was started, not that a page appeared.
bool OpenAddress(const std::string& Address);

// What OpenAddress() calls. Returns true on success, as OpenAddress() does.
using TOpenAddressFunc = std::function<bool(const std::string& Address)>;

// Puts Func in place of the function OpenAddress() calls and returns the one
// it replaced, so the caller can put that back. An empty Func restores the
// system's own opener (SystemOpenAddress). Call from the UI thread only.
TOpenAddressFunc SetOpenAddress(TOpenAddressFunc Func);

// The system's own opener: each toolkit's.
bool SystemOpenAddress(const std::string& Address);
