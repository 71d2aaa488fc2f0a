// The baseline of the browser bench: the least a program built as the game
// is (same emscripten, same options, same page) can do to show a window and
// answer a key, with nothing of the game. It puts a window of the game's
// size (264 x 406 CSS pixels) in the middle of the page's #screen, in the
// shape the game's toolkit gives its main window (div.form[role=application]
// holding div.image[data-name=Image1] > canvas), so that the bench finds its
// window and its picture as it finds the game's. The picture is a 2D canvas
// at the device's ratio, drawn with a few fillRect calls from one EM_JS
// function.
//
// Its handle on the page, globalThis.zelvoraProbe (bare.js), answers as the
// game's probe does (probe.cpp):
//   start(period)  its clock at PERIOD ms (emscripten_set_interval), which
//                  moves a 16 x 16 block one row down each tick and redraws
//   ticks()        the clock's ticks
//   keys()         one "1" a Left or Right handled; each moves a 16 x 48
//                  rectangle one column and redraws
// and bare.js gives the module the functions the page calls of the program
// it carries (game.zelvora...(), platform/Page.h), over the exports below.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 264, kHeight = 406;

double ticks = 0;
std::string keys;
long interval = 0;  // the clock's id; 0 when stopped
int column = 0;     // of the key's rectangle
int row = 0;        // of the clock's block
bool shown = false;

}  // namespace

// The window, made once: the form, its picture and the canvas at ratio().
EM_JS(void, bare_show, (int width, int height), {
  const screen = Module["screen"];
  const form = document.createElement("div");
  form.className = "form";
  form.dataset.name = "FormMain";
  form.setAttribute("role", "application");
  form.setAttribute("aria-label", "Zelvora");
  form.style.position = "absolute";
  form.style.width = width + "px";
  form.style.height = height + "px";
  const image = document.createElement("div");
  image.className = "image";
  image.dataset.name = "Image1";
  const canvas = document.createElement("canvas");
  canvas.style.display = "block";
  canvas.style.width = width + "px";
  canvas.style.height = height + "px";
  image.appendChild(canvas);
  form.appendChild(image);
  screen.appendChild(form);
  Module["bareForm"] = form;
  Module["bareCanvas"] = canvas;
});

// Centres the window on the screen and sizes the canvas's pixels for the
// ratio the page gives now.
EM_JS(void, bare_fit, (int width, int height), {
  const screen = Module["screen"], form = Module["bareForm"],
        canvas = Module["bareCanvas"];
  form.style.left = Math.round((screen.clientWidth - width) / 2) + "px";
  form.style.top = Math.round((screen.clientHeight - height) / 2) + "px";
  const ratio = Module["ratio"]();
  const w = Math.round(width * ratio), h = Math.round(height * ratio);
  if (canvas.width != w || canvas.height != h) {
    canvas.width = w;
    canvas.height = h;
    Module["bareContext"] = null;
  }
});

// The picture: white, the key's red rectangle, the clock's blue block.
EM_JS(void, bare_draw, (int width, int height, int keyX, int blockY), {
  const canvas = Module["bareCanvas"];
  let c = Module["bareContext"];
  if (!c) c = Module["bareContext"] = canvas.getContext("2d", {alpha : false});
  const k = canvas.width / width;
  c.setTransform(k, 0, 0, k, 0, 0);
  c.fillStyle = "#ffffff";
  c.fillRect(0, 0, width, height);
  c.fillStyle = "#ff0000";
  c.fillRect(keyX, 16, 16, 48);
  c.fillStyle = "#0000ff";
  c.fillRect(0, blockY, 16, 16);
});

namespace {

void Draw() { bare_draw(kWidth, kHeight, 16 + 16 * column, 16 * row); }

void Tick(void*) {
  ++ticks;
  row = (row + 1) % 20;
  Draw();
}

EM_BOOL Key(int, const EmscriptenKeyboardEvent* Event, void*) {
  if (std::strcmp(Event->key, "ArrowLeft") &&
      std::strcmp(Event->key, "ArrowRight"))
    return false;
  keys += '1';
  column = (column + 1) % 14;  // along the top 240 pixels
  Draw();
  return false;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void bare_start(int Period) {
  if (interval) emscripten_clear_interval(interval);
  interval = emscripten_set_interval(Tick, Period, nullptr);
}

EMSCRIPTEN_KEEPALIVE double bare_ticks() { return ticks; }

EMSCRIPTEN_KEEPALIVE const char* bare_keys() { return keys.c_str(); }

EMSCRIPTEN_KEEPALIVE int bare_keys_length() { return int(keys.size()); }

EMSCRIPTEN_KEEPALIVE int bare_shown() { return shown; }

EMSCRIPTEN_KEEPALIVE int bare_width() { return kWidth; }

EMSCRIPTEN_KEEPALIVE int bare_height() { return kHeight; }

EMSCRIPTEN_KEEPALIVE int bare_page_hidden() {
  const bool running = interval != 0;
  if (running) emscripten_clear_interval(interval);
  interval = 0;
  return running;
}

EMSCRIPTEN_KEEPALIVE int bare_clock_running() { return interval != 0; }

EMSCRIPTEN_KEEPALIVE void bare_follow_screen() {
  if (!shown) return;
  bare_fit(kWidth, kHeight);
  Draw();
}

}  // extern "C"

int main() {
  bare_show(kWidth, kHeight);
  bare_fit(kWidth, kHeight);
  Draw();
  shown = true;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr,
                                  false, Key);
  return 0;  // the runtime lives on: the key and the interval call in
}
