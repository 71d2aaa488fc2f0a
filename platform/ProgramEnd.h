// ProgramEnd: what the platform does when the program ends.
//
// ProgramEnded() is called once when the application's event loop is asked
// to end (the main form closed, or Terminate()). On the desktop the loop
// then returns from Run() and the program exits, so there is nothing more
// to do. In a browser the page cannot close its tab and the program's stack
// is never unwound: the page is told, and shows that the game has ended and
// how to start again. The build picks the implementation: web/ProgramEnd.cpp
// for the browser, desktop/ProgramEnd.cpp for a desktop.
#pragma once

// Tells the platform that the program has ended. Called by the application
// object (Application.h) only.
void ProgramEnded();
