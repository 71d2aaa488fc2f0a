// An uncaught exception in a browser. The page's main thread runs no nested
// event loop, so nothing here can wait for the player to read a box: the
// page (dist/web/) is handed the text and shows it itself; without the
// page's function (the program on a page of someone else's) the browser's
// console has it.
#include <string>

#include "platform/Application.h"
#include "platform/web/Elements.h"

void TApplication::ShowException(const std::exception& E) {
  const std::string text = E.what();
  zw_error(text.data(), int(text.size()));
}
