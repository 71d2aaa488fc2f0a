// StartupReport: how the program says that it cannot start, before it has
// a window to say it in.
//
// ReportStartup() writes Line to standard error as it is and flushes it. On
// Windows, where a program with a window has no console to show standard
// error, it then also shows Line in a message box titled "Zelvora" and
// returns when the player has closed the box. The build picks the
// implementation: windows/StartupReport.cpp for Windows, StartupReport.cpp
// beside this header for every other system. What the program does next
// (it exits) is the caller's.
#pragma once

#include <string>

// Says Line, one line of UTF-8 text ending in a newline, to the player.
void ReportStartup(const std::string& Line);
