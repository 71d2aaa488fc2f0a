#include "platform/ProgramEnd.h"

// Run() returns and main() ends the program: nothing is left to do here.
void ProgramEnded() {}
