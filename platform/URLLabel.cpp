/*
 * Opens links through one replaceable function and colours a label by whether its link was ever
 * taken.
 */
#include "platform/URLLabel.h"

#include <utility>

namespace {

TOpenAddressFunc& Opener() {
  static TOpenAddressFunc opener = SystemOpenAddress;
  return opener;
}

}  // namespace

bool OpenAddress(const std::string& Address) { return Opener()(Address); }

TOpenAddressFunc SetOpenAddress(TOpenAddressFunc Func) {
  // Calling an empty std::function throws, so Opener() must always hold a target.
  if (!Func) Func = SystemOpenAddress;
  return std::exchange(Opener(), std::move(Func));
}

void TRzURLLabel::SetUnvisitedColor(TColor Value) {
  unvisitedColor_ = Value;
  ApplyColor();
}

void TRzURLLabel::SetVisitedColor(TColor Value) {
  visitedColor_ = Value;
  ApplyColor();
}

void TRzURLLabel::Click() {
  // The opener runs first in the test, so a visited link still opens.
  if (OpenAddress(url_) && !visited_) {
    visited_ = true;
    ApplyColor();
  }
}
