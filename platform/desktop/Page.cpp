#include "platform/Page.h"

// The program's window is the whole of what the player sees.
void ConnectPage() {}
