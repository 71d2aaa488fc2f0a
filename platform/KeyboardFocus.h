// KeyboardFocus: the keyboard stays with the program's windows.
//
// A desktop's window system gives the keyboard back to a window of the
// program when the window that had it goes away: a menu that closes, a
// dialog that hides. The toolkit's browser platform does not: once a menu
// has closed, no window has the keyboard until the player clicks one, and
// the game's keys go nowhere. The build picks the file:
// web/KeyboardFocus.cpp for the browser, desktop/KeyboardFocus.cpp for a
// desktop.
#pragma once

// From now on, whenever a window of the program hides, gives the keyboard
// to the modal window if one is shown, else to the application's main form
// if it is shown (Application.h). Call it once, after the toolkit's
// application exists. Does nothing where the window system does this.
void KeepKeyboardFocus();
