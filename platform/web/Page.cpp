// The program's side of the page (Page.h) in the browser: the functions
// the page calls, which dom.js puts on the module under the names Page.h
// gives them.
#include "platform/Page.h"

#include <emscripten/emscripten.h>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Timer.h"
#include "platform/web/Elements.h"

namespace {

TForm* ShownMain() {
  TForm* main = Application ? Application->MainForm() : nullptr;
  return main && main->Visible() ? main : nullptr;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zw_window_width() {
  TForm* main = ShownMain();
  return main ? main->Width() : 0;
}

EMSCRIPTEN_KEEPALIVE int zw_window_height() {
  TForm* main = ShownMain();
  return main ? main->Height() : 0;
}

EMSCRIPTEN_KEEPALIVE int zw_page_hidden() { return TTimer::DisableAll(); }

EMSCRIPTEN_KEEPALIVE int zw_clock_running() { return TTimer::AnyEnabled(); }

// Every form centred on the screen goes to its new centre, and every
// picture is shown afresh at the screen's ratio.
EMSCRIPTEN_KEEPALIVE void zw_follow_screen() {
  Guarded([] {
    for (TForm* form : std::vector<TForm*>(Forms())) form->FollowScreen();
    for (TImage* image : std::vector<TImage*>(Images())) Paint(image, true);
  });
}

}  // extern "C"

// Nothing to do at run time: calling it links this file, and with it the
// functions above, into the program. Links open through dom.js's zw_open,
// in a new tab without a way back.
void ConnectPage() {}
