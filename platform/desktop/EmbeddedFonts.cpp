#include "platform/EmbeddedFonts.h"

// The desktop's fonts are the system's own.
void LoadEmbeddedFonts() {}
