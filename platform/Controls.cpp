/*
 * Keeps the tree of owned components and looks up names and inherited fonts in it.
 */
#include "platform/Controls.h"

#include <algorithm>

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  FreeComponents();
  // Without this the owner's FreeComponents() would find the freed pointer at the back of its list
  // again.
  if (owner_) std::erase(owner_->owned_, this);
}

void TComponent::FreeComponents() {
  // Newest first; each leaves the list as it goes.
  while (!owned_.empty()) delete owned_.back();
}

void TComponent::SetName(const std::string& Value) {
  name_ = Value;
  Renamed();
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
  for (TComponent* c : owned_)
    if (c->name_ == Name) return c;
  return nullptr;
}

// ---------------------------------------------------------------- TControl

TFont TControl::Font() const {
  // The search upwards ends at the first control with a font of its own or without a parent.
  if (ownFont_ || !parent_) return font_;
  return parent_->Font();
}
