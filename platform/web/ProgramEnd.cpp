#include "platform/ProgramEnd.h"

#include <emscripten/val.h>

void ProgramEnded() {
  // The page (dist/web/page.js) says that the game has ended and how to
  // play again; without it (the program on a page of someone else's) the
  // closed window is all there is.
  const emscripten::val ended = emscripten::val::global("zelvoraEnded");
  if (ended.typeOf().as<std::string>() == "function") ended();
}
