// An uncaught exception in a browser. The page's main thread runs no nested
// event loop, so nothing here can wait for the player to read a box: the
// page (dist/web/) is handed the text and shows it itself.
#include <emscripten/val.h>

#include <cstdio>
#include <string>

#include "platform/Application.h"

void TApplication::ShowException(const std::exception& E) {
  const std::string text = E.what();
  // Without the page's function (the program on a page of someone else's)
  // the browser's console has it.
  const emscripten::val shown = emscripten::val::global("zelvoraError");
  if (shown.typeOf().as<std::string>() == "function")
    shown(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}
