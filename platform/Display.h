// Display: whether the program can open a window at all, said before the
// toolkit starts and when it fails to.
//
// What a window needs differs by window system. On Linux the display is
// named in the environment (X11's DISPLAY, Wayland's WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR), and the toolkit, finding none, warns and aborts with a
// core dump; so the program looks first and says what is missing in words
// a player can act on; and when Wayland alone was asked for, says so where
// the toolkit would only give up. Elsewhere (Windows, the browser) there is
// nothing to look at beforehand, and a toolkit that cannot start is said in
// the toolkit's own first line (by the application object, Application.h).
// The build picks the implementation: linux/Display.cpp for Linux,
// Display.cpp beside this header for every other system.
//
// What either call says, it says in one plain line through ReportStartup()
// (StartupReport.h), and then ends the program with exit code 2.
#pragma once

#include <string>
#include <vector>

// Call before the toolkit's application is made. Returns when a window can
// be expected to open; otherwise says why not and ends the program.
void CheckDisplay();

// Call when the toolkit gives up while it starts (its fatal message) and
// from nowhere else. Warnings are the toolkit's other messages since it
// began to start, oldest first, in UTF-8. Where the window system can say
// better than the toolkit why no window opens, says it and ends the program
// at once, running no exit handlers: the toolkit is half made. Otherwise
// returns, and the caller says the toolkit's own reason.
void ExplainToolkitFailure(const std::vector<std::string>& Warnings);
