#include "platform/ProgramEnd.h"

#include <emscripten/val.h>

#include <QApplication>
#include <QTimer>

void EndProgram(const std::function<void()>& Release) {
  // Not from inside the handlers of the form that is closing: once the
  // event being delivered is done.
  QTimer::singleShot(0, qApp, Release);
  // The page (dist/web/page.js) says that the game has ended and how to
  // play again; without it (the program on a page of someone else's) the
  // closed window is all there is.
  const emscripten::val ended = emscripten::val::global("zelvoraEnded");
  if (ended.typeOf().as<std::string>() == "function") ended();
}
