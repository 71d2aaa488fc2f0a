// The Qt side of menus: a main menu is its form's QMenuBar, an item a
// QAction, turned into a QMenu's menu action when it gets items of its own.
#include "platform/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/Widgets.h"

namespace {

// The window of the form that owns Component, through its owners.
QWidget* WindowOf(const TComponent* Component) {
  for (const TComponent* c = Component; c; c = c->Owner())
    if (auto* form = dynamic_cast<const TForm*>(c)) return QtWindow(form);
  return nullptr;
}

}  // namespace

QAction* QtAction(const TMenuItem* Item) {
  return Item ? Item->GetPeer()->action.data() : nullptr;
}

QMenu* QtMenu(const TMenuItem* Item) {
  return Item ? Item->GetPeer()->menu.data() : nullptr;
}

QMenuBar* QtMenuBar(const TMainMenu* Menu) {
  return Menu ? Menu->GetPeer()->bar.data() : nullptr;
}

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* Owner)
    : TComponent(Owner), peer_(std::make_unique<Peer>()) {
  QAction* action = new QAction(WindowOf(Owner));
  QObject::connect(action, &QAction::triggered, action, [this] {
    Guarded([&] {
      if (OnClick) OnClick(this);
    });
  });
  peer_->action = action;
}

TMenuItem::~TMenuItem() {
  Leave();
  // Its items stay with their owner, out of the menu that goes now.
  for (TMenuItem* item : items_) item->menuParent_ = nullptr;
  delete peer_->menu.data();
  delete peer_->action.data();
}

void TMenuItem::Renamed() {
  const QString name = ToQString(Name());
  if (peer_->menu)
    peer_->menu->setObjectName(name);
  else if (peer_->action)
    peer_->action->setObjectName(name);
}

void TMenuItem::SetCaption(std::string_view Value) {
  caption_ = Value;
  if (peer_->menu) {
    peer_->menu->setTitle(ToQString(Value));
  } else {
    peer_->action->setSeparator(IsLine());
    peer_->action->setText(IsLine() ? QString() : ToQString(Value));
  }
}

void TMenuItem::Add(TMenuItem* Item) {
  if (!peer_->menu) {
    // Now a submenu: the menu's own action takes the item's place, where
    // the item is shown already.
    QMenu* menu = new QMenu(WindowOf(Owner()));
    menu->setObjectName(ToQString(Name()));
    menu->setTitle(ToQString(caption_));
    QAction* old = peer_->action;
    if (old)
      for (QObject* o : old->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o)) {
          w->insertAction(old, menu->menuAction());
          w->removeAction(old);
        }
    delete old;
    peer_->menu = menu;
    peer_->action = menu->menuAction();
  }
  items_.push_back(Item);
  Item->menuParent_ = this;
  peer_->menu->addAction(Item->GetPeer()->action);
}

void TMenuItem::Click() {
  if (peer_->menu) return;
  peer_->action->trigger();
}

// ---------------------------------------------------------------- TMainMenu

TMainMenu::TMainMenu(TForm* Form)
    : TComponent(Form), peer_(std::make_unique<Peer>()) {
  QtForm* window = QtWindow(Form);
  peer_->bar = new QMenuBar(window);
  window->setMenuBar(peer_->bar);
  Form->menu_ = this;
}

TMainMenu::~TMainMenu() {
  for (TMenuItem* item : items_) item->menuParent_ = nullptr;
  if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->menu_ == this)
    form->menu_ = nullptr;
  delete peer_->bar.data();
}

void TMainMenu::Renamed() {
  if (peer_->bar) peer_->bar->setObjectName(ToQString(Name()));
}

void TMainMenu::Add(TMenuItem* Item) {
  items_.push_back(Item);
  Item->menuParent_ = this;
  peer_->bar->addAction(Item->GetPeer()->action);
}
