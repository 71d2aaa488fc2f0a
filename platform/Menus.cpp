#include "platform/Menus.h"

#include <algorithm>

// The bookkeeping of which menu shows which item; the toolkit's side
// (platform/qt/Menus.cpp) shows it.

void TMenuItem::Leave() {
  if (auto* item = dynamic_cast<TMenuItem*>(menuParent_))
    std::erase(item->items_, this);
  else if (auto* menu = dynamic_cast<TMainMenu*>(menuParent_))
    std::erase(menu->items_, this);
  menuParent_ = nullptr;
}
