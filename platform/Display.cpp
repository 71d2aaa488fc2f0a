#include "platform/Display.h"

// Nothing names a display beforehand here: the toolkit alone finds out, and
// its own words say why it could not.
void CheckDisplay() {}

void ExplainToolkitFailure(const std::vector<std::string>&) {}
