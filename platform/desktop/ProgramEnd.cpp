#include "platform/ProgramEnd.h"

#include <QApplication>

// The loop ends; Run() and main() return, and the application object's
// destructor frees the rest.
void EndProgram(const std::function<void()>&) { QApplication::quit(); }
