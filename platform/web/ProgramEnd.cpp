// The end of the program in a browser, whose event loop never ends: the
// page is told that the game has ended (it cannot close its tab), and
// Release runs once the event being delivered is done, so that nothing of
// the game runs again.
#include "platform/ProgramEnd.h"

#include "platform/web/Elements.h"

void EndProgram(const std::function<void()>& Release) {
  Defer(Release);
  zw_ended();
}
