// ProgramEnd: how the end of the program reaches the event loop.
//
// EndProgram() is called once, by TApplication::Terminate(), when the main
// form has closed (or Terminate() was called). Release frees what the
// application object owns, its forms and with them the board and its
// clock; the application object stays alive.
//
// On a desktop (desktop/ProgramEnd.cpp) it asks the toolkit's event loop to
// end: Run() returns, main() returns, and the application object's
// destructor frees the forms, so Release is not called.
//
// In a browser (web/ProgramEnd.cpp) the event loop is the browser's and
// never ends: Run() handed the thread back to it for good. So the page is
// told that the game has ended (it cannot close its tab), and Release runs
// once the event being delivered is done, so that nothing of the game runs
// again.
#pragma once

#include <functional>

// Ends the program as the system allows. Called by the application object
// (Application.h) only.
void EndProgram(const std::function<void()>& Release);
