#include "platform/Display.h"

#include <cstdlib>

#include "platform/StartupReport.h"

// Nothing names a display beforehand here: the toolkit alone finds out.
void CheckDisplay() {}

void ToolkitFailed(const std::vector<std::string>& Warnings,
                   const std::string& Fatal) {
  const std::string& why = Warnings.empty() ? Fatal : Warnings.back();
  ReportStartup("zelvora: cannot open the game's window: " +
                why.substr(0, why.find('\n')) + "\n");
  std::_Exit(2);
}
