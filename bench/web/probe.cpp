// The game as the browser bench drives it: the real program (the application
// object and the main window, linked against the same libraries as
// main.cpp) with a handle for the bench on the page, globalThis.zelvoraProbe
// (probe.js, over the functions exported here):
//
//   start(period)  Start, then the clock at PERIOD ms: 500 (Normal speed) or
//                  1 (Faster five times, as a player would choose it); a
//                  lost game is restarted at once (Restart), so the clock
//                  runs on
//   ticks()        the board's clock ticks since the first start
//   keys()         one character a key the window handled: 1 where the
//                  falling piece went one column sideways, 0 where it could
//                  not (or none fell)
//
// The commands are chosen through the menu's own items, as a click does.
// Nothing here is in the key's or the clock's path but a counter and a
// character appended; the page reads them when it asks.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Menus.h"
#include "ui/UFormMain.h"

// Restart, once the tick that lost the game has returned: in a microtask,
// as a timeout made in a timer's callback waits the browser's 4 ms (the
// lost game's restart would then take a tick's time from the clock, several
// times a second at 1 ms).
EM_JS(void, probe_restart_soon, (),
      { queueMicrotask(function() { _probe_restart(); }); });

namespace {

double ticks = 0;
std::string keys;
bool watching = false;

// Wraps the board's clock: every tick counted, a lost game restarted.
void WatchClock() {
  TNotifyEvent inner = DispGroup->timer->OnTimer;
  DispGroup->timer->OnTimer = [inner](TObject* Sender) {
    inner(Sender);
    ++ticks;
    if (!DispGroup->getrunning()) probe_restart_soon();
  };
}

void WatchKeys() {
  TForm::TKeyEvent inner = FormMain->OnKeyDown;
  FormMain->OnKeyDown = [inner](TObject* Sender, std::uint16_t& Key,
                                TShiftState Shift) {
    const TDiamonds* before = DispGroup ? DispGroup->diamond : nullptr;
    const int x = before ? before->x : 0, y = before ? before->y : 0;
    const int active = before ? before->active : 0;
    inner(Sender, Key, Shift);
    const TDiamonds* after = DispGroup ? DispGroup->diamond : nullptr;
    const bool moved = before && after == before && active > 0 &&
                       after->y == y && std::abs(after->x - x) == 1;
    keys += moved ? '1' : '0';
  };
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void probe_start(int Period) {
  FormMain->N2->Click();  // Start
  if (!watching) WatchClock();
  watching = true;
  if (Period == 1)
    for (int i = 0; i < 5; ++i) FormMain->N11->Click();  // 500 ... 1 ms
  else
    FormMain->N12->Click();  // Normal speed, 500 ms
}

EMSCRIPTEN_KEEPALIVE void probe_restart() { FormMain->N13->Click(); }

EMSCRIPTEN_KEEPALIVE double probe_ticks() { return ticks; }

EMSCRIPTEN_KEEPALIVE const char* probe_keys() { return keys.c_str(); }

EMSCRIPTEN_KEEPALIVE int probe_keys_length() { return int(keys.size()); }

}  // extern "C"

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(FormMain);
  WatchKeys();
  Application->Run();
  return 0;
}
