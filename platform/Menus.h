// The main menu of a form and its items.
//
// A menu item has a caption; the caption "-" makes it a separator line. An
// item that has items of its own opens them as a submenu, and choosing an
// item that has none calls its OnClick through the application's guard. A
// main menu is the row of items across the top of its form, above the
// client area. Items are owned by their owner (the form, in a layout), not
// by the item or menu that shows them.
//
// The toolkit's side (Peer) of each is defined by its toolkit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Controls.h"
#include "platform/Types.h"

class TMenuItem : public TComponent {
 public:
  struct Peer;

  explicit TMenuItem(TComponent* Owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view Value);  // UTF-8; "-" for a separator
  bool IsLine() const { return caption_ == "-"; }

  // Shows Item as the last entry of this item's submenu.
  // REQUIRES: Item is in no menu yet.
  void Add(TMenuItem* Item);
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int Index) const { return items_.at(std::size_t(Index)); }
  // The item or main menu that shows this item; null while in none.
  TComponent* MenuParent() const { return menuParent_; }

  // Chooses the item as the player would: OnClick runs, through the guard.
  void Click();

  TNotifyEvent OnClick;

  Peer* GetPeer() const { return peer_.get(); }

 protected:
  void Renamed() override;

 private:
  friend class TMainMenu;
  void Leave();  // from the menu that shows it

  std::string caption_;
  std::vector<TMenuItem*> items_;
  TComponent* menuParent_ = nullptr;
  std::unique_ptr<Peer> peer_;
};

class TMainMenu : public TComponent {
 public:
  struct Peer;

  // REQUIRES: Form has no main menu yet; the menu is its from now on.
  explicit TMainMenu(TForm* Form);
  ~TMainMenu() override;

  // Shows Item as the last entry of the menu bar.
  // REQUIRES: Item is in no menu yet.
  void Add(TMenuItem* Item);
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int Index) const { return items_.at(std::size_t(Index)); }

  Peer* GetPeer() const { return peer_.get(); }

 protected:
  void Renamed() override;

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
  std::unique_ptr<Peer> peer_;
};
