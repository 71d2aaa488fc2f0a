// The browser's side of menus: a main menu is its form's menu bar element,
// an item a menu item element; an item with items of its own opens them in
// a menu element of its own, which dom.js places below it when it opens.
#include "platform/Menus.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/web/Elements.h"

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* Owner)
    : TComponent(Owner), peer_(std::make_unique<Peer>()) {
  peer_->node = zw_element(ekMenuItem, 0, this);
}

TMenuItem::~TMenuItem() {
  Leave();
  // Its items stay with their owner, out of the menu that goes now.
  for (TMenuItem* item : items_) item->menuParent_ = nullptr;
  zw_remove(peer_->node);
}

void TMenuItem::Renamed() { ElementName(peer_->node, Name()); }

void TMenuItem::SetCaption(std::string_view Value) {
  caption_ = Value;
  zw_menu_caption(peer_->node, caption_.data(), int(caption_.size()), IsLine());
}

void TMenuItem::Add(TMenuItem* Item) {
  items_.push_back(Item);
  Item->menuParent_ = this;
  zw_menu_add(peer_->node, Item->peer_->node, 0);
}

void TMenuItem::Click() {
  if (!items_.empty() || IsLine()) return;
  Guarded([&] {
    if (OnClick) OnClick(this);
  });
}

// ---------------------------------------------------------------- TMainMenu

TMainMenu::TMainMenu(TForm* Form)
    : TComponent(Form), peer_(std::make_unique<Peer>()) {
  peer_->node = zw_element(ekMenuBar, Form->GetPeer()->node, this);
  Form->menu_ = this;
}

TMainMenu::~TMainMenu() {
  for (TMenuItem* item : items_) item->menuParent_ = nullptr;
  zw_remove(peer_->node);
  if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->menu_ == this) {
    form->menu_ = nullptr;
    ApplyFrame(form);
  }
}

void TMainMenu::Renamed() { ElementName(peer_->node, Name()); }

void TMainMenu::Add(TMenuItem* Item) {
  const bool first = items_.empty();
  items_.push_back(Item);
  Item->menuParent_ = this;
  zw_menu_add(peer_->node, Item->GetPeer()->node, 1);
  zw_menu_attach(Item->GetPeer()->node);
  // The first item shows the bar: the client area keeps its size below it.
  if (auto* form = dynamic_cast<TForm*>(Owner()); first && form)
    ApplyFrame(form);
}
