#include "platform/qt/X11Frame.h"

// A Qt without X11 support never runs on X11: the answers for no X11.
bool X11Running() { return false; }
std::optional<QMargins> X11FrameExtents(WId) { return std::nullopt; }
bool IsFrameExtentsChange(const QByteArray&, const void*, WId) { return false; }
