/*
 * Writes through fputs, so percent signs in Line stay literal.
 */
#include "platform/StartupReport.h"

#include <cstdio>

void ReportStartup(const std::string& Line) {
  std::fputs(Line.c_str(), stderr);
  std::fflush(stderr);
}
