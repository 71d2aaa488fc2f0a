// The game as the browser bench drives it: the real program (the application
// object and the main window, linked against the same libraries as
// main.cpp) with a handle for the bench on the page, globalThis.zelvoraProbe:
//
//   start(period)  Start, then the clock at PERIOD ms: 500 (Normal speed) or
//                  1 (Faster five times, as a player would press it); a lost
//                  game is restarted at once (Restart), so the clock runs on
//   ticks()        the board's clock ticks since the first start
//   keys()         one character a key the window handled: 1 where the
//                  falling piece went one column sideways, 0 where it could
//                  not (or none fell)
//
// Nothing here is in the key's or the clock's path but a counter and a
// character appended; the page reads them when it asks.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <QMetaObject>
#include <QObject>
#include <cstdlib>
#include <string>

#include "PageProbe.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"

namespace {

double ticks = 0;
std::string keys;
QObject* context = nullptr;

// Wraps the board's clock: every tick counted, a lost game restarted once
// the tick has returned.
void WatchClock() {
  TNotifyEvent inner = DispGroup->timer->OnTimer;
  DispGroup->timer->OnTimer = [inner](TObject* Sender) {
    inner(Sender);
    ++ticks;
    if (!DispGroup->getrunning())
      QMetaObject::invokeMethod(
          context, [] { QtAction(FormMain->N13)->trigger(); },
          Qt::QueuedConnection);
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

void Start(int Period) {
  QtAction(FormMain->N2)->trigger();  // Start
  WatchClock();
  if (Period == 1)
    for (int i = 0; i < 5; ++i)
      QtAction(FormMain->N11)->trigger();  // 500 ... 1 ms
  else
    QtAction(FormMain->N12)->trigger();  // Normal speed, 500 ms
}

double Ticks() { return ticks; }
std::string Keys() { return keys; }

}  // namespace

EMSCRIPTEN_BINDINGS(zelvora_probe) {
  emscripten::function("probeStart", &Start);
  emscripten::function("probeTicks", &Ticks);
  emscripten::function("probeKeys", &Keys);
}

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(FormMain);
  QObject object;
  context = &object;
  WatchKeys();
  PublishProbe();
  Application->Run();
  return 0;
}
