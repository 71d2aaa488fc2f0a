// Display: whether the program can open a window at all, said before the
// toolkit starts and when it fails to.
//
// What a window needs differs by window system. On Linux the display is
// named in the environment (X11's DISPLAY, Wayland's WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR), and the toolkit, finding none, warns and aborts with a
// core dump; so the program looks first and says what is missing in words
// a player can act on. Elsewhere (Windows, the browser) there is nothing to
// look at beforehand, and a toolkit that cannot start is said in the
// toolkit's own first line. The build picks the implementation:
// linux/Display.cpp for Linux, Display.cpp beside this header for every
// other system.
//
// Both calls say what they say in one plain line through ReportStartup()
// (StartupReport.h) and end the program with exit code 2.
#pragma once

#include <string>
#include <vector>

// Call before the toolkit's application is made. Returns when a window can
// be expected to open; otherwise says why not and ends the program.
void CheckDisplay();

// Call when the toolkit gives up while it starts (its fatal message) and
// from nowhere else. Warnings are the toolkit's other messages since it
// began to start, oldest first, and Fatal the fatal one, all in UTF-8; the
// reason is in the last warning when there is one (the fatal message only
// says that the toolkit gives up). Says why no window opens and ends the
// program at once, running no exit handlers: the toolkit is half made.
[[noreturn]] void ToolkitFailed(const std::vector<std::string>& Warnings,
                                const std::string& Fatal);
