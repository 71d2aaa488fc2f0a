/*
 * Writes a line to standard error unchanged, then shows it without its line ends in an error box,
 * which holds the caller until it is closed.
 */
#include "platform/StartupReport.h"

#include <windows.h>

#include <cstdio>

namespace {

std::wstring Wide(const std::string& Text) {
  // Given an explicit size, the count leaves out a terminating null.
  const int n = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()),
                                    nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), wide.data(),
                        n);
  return wide;
}

}  // namespace

void ReportStartup(const std::string& Line) {
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
  std::string text = Line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  MessageBoxW(nullptr, Wide(text).c_str(), L"Zelvora",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
