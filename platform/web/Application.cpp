// The application in the browser: the page's own event loop, which never
// ends. Run() shows the main form and hands the thread back to the browser,
// leaving the program alive; from then on the page's events (dom.js) reach
// the program through the exported functions here, each handler guarded.
#include "platform/Application.h"

#include <emscripten/emscripten.h>

#include <map>
#include <utility>

#include "platform/Form.h"
#include "platform/Page.h"
#include "platform/ProgramEnd.h"
#include "platform/Timer.h"
#include "platform/URLLabel.h"
#include "platform/web/Elements.h"

namespace {

// Calls still to come, by id: Defer()'s once, StartInterval()'s each tick.
int lastCall = 0;
std::map<int, std::function<void()>>& Deferred() {
  static std::map<int, std::function<void()>> calls;
  return calls;
}
struct TInterval {
  int handle;
  std::function<void()> tick;
};
std::map<int, TInterval>& Intervals() {
  static std::map<int, TInterval> intervals;
  return intervals;
}

// The form a control is placed on, through its parents.
TForm* FormOf(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  return nullptr;
}

// The keys a memo takes for itself: it moves its caret and scrolls.
bool MemoKey(int Key) {
  return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN ||
         Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END;
}

}  // namespace

void Defer(std::function<void()> Call, int Ms) {
  const int id = ++lastCall;
  Deferred().emplace(id, std::move(Call));
  zw_defer(id, Ms);
}

int StartInterval(int Ms, std::function<void()> Tick) {
  const int id = ++lastCall;
  Intervals().emplace(id, TInterval{zw_interval(id, Ms), std::move(Tick)});
  return id;
}

void StopInterval(int Id) {
  if (auto i = Intervals().find(Id); i != Intervals().end()) {
    zw_clear_interval(i->second.handle);
    Intervals().erase(i);
  }
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void zw_on_deferred(int Id) {
  auto i = Deferred().find(Id);
  if (i == Deferred().end()) return;
  const std::function<void()> call = std::move(i->second);
  Deferred().erase(i);
  Guarded(call);
}

EMSCRIPTEN_KEEPALIVE void zw_on_interval(int Id) {
  // A copy: the tick may stop its own interval.
  if (auto i = Intervals().find(Id); i != Intervals().end()) {
    const std::function<void()> tick = i->second.tick;
    Guarded(tick);
  }
}

// A key pressed on the page, as its virtual-key code and modifiers: for the
// active form's focused control if it takes the key, else for the form's
// OnKeyDown. Whether the program took it (the page then keeps the
// browser's own action from it).
EMSCRIPTEN_KEEPALIVE int zw_on_key(int Key, int Shift) {
  TForm* form = ActiveForm();
  if (!form || !form->Visible()) return 0;
  TControl* focused = FormPeer(form)->focused;
  // As in a dialog without a default button: Enter (and Space) act on a
  // focused push button alone, as a click.
  if (auto* button = dynamic_cast<TButton*>(focused);
      button && (Key == VK_RETURN || Key == VK_SPACE)) {
    button->Click();
    return 1;
  }
  if (Key == VK_TAB) {
    TabFocus(form, (Shift & ssShift) != 0);
    return 1;
  }
  if (dynamic_cast<TMemo*>(focused) && MemoKey(Key)) return 0;
  // What the key drew goes to the screen now, not with the next frame.
  if (form->OnKeyDown)
    ShowAfter([&] {
      std::uint16_t key = std::uint16_t(Key);
      form->OnKeyDown(form, key, TShiftState(Shift));
    });
  return 1;
}

// A click the page saw (TClickKind).
EMSCRIPTEN_KEEPALIVE void zw_on_click(int Kind, void* Owner) {
  switch (Kind) {
    case ckMenuItem:
      static_cast<TMenuItem*>(Owner)->Click();
      break;
    case ckCloseBox:
      Guarded([&] { static_cast<TForm*>(Owner)->Close(); });
      break;
    case ckButton: {
      auto* button = static_cast<TButton*>(Owner);
      if (TForm* form = FormOf(button)) FocusControl(form, button);
      button->Click();
      break;
    }
    case ckLink:
      Guarded([&] { static_cast<TRzURLLabel*>(Owner)->Click(); });
      break;
  }
}

// The page's focus went to a control (a click in a memo).
EMSCRIPTEN_KEEPALIVE void zw_on_focus(void* Control) {
  auto* control = static_cast<TControl*>(Control);
  if (TForm* form = FormOf(control); form && FormPeer(form)->focused != control)
    FocusControl(form, control);
}

}  // extern "C"

struct TApplication::Toolkit {};

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
}

TApplication::~TApplication() {
  ReleaseForms();
  toolkit_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (toolkit_) return;
  toolkit_ = std::make_unique<Toolkit>();
  zw_init();
  ConnectPage();
}

void TApplication::Run() {
  if (!main_ || terminated_) return;
  main_->Show();
  // The browser's loop runs on; this stack frame, and main()'s with the
  // application object, stay as they are for the program's whole life.
  if (!terminated_) emscripten_exit_with_live_runtime();
}

void TApplication::Terminate() {
  if (std::exchange(terminated_, true)) return;
  TTimer::DisableAll();
  EndProgram([this] { ReleaseForms(); });
}
