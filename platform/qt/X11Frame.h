// X11Frame: the window manager's frame around a window on X11, read from
// the window manager itself.
//
// The toolkit's own record of the frame is not to be trusted on X11: it may
// take the frame as none when it asks before the window manager has framed
// the window, and keep that; or measure it against a frame window the
// manager has not sized yet (margins of 0, 0, -256, -400 were seen), which
// centres the window off the screen. The window manager's _NET_FRAME_EXTENTS
// property on the window is the truth, and a change of it is announced by a
// property event that the window receives.
//
// The build picks the implementation by the Qt it builds with: against a Qt
// with X11 support (its xcb feature), x11/X11Frame.cpp, whose functions talk
// to the X server over the application's own connection; against any other
// Qt (Windows, the browser), X11Frame.cpp beside this header. Either gives
// the answers for no X11, false and none, whenever the program does not run
// on X11 (Wayland, offscreen). Call them on the GUI thread.
#pragma once

#include <QtGui/qwindowdefs.h>

#include <QMargins>
#include <optional>

class QByteArray;

// Whether the application runs on X11. If so, X11FrameExtents() is the only
// word on a window's frame, and IsFrameExtentsChange() tells of every change.
bool X11Running();

// The extents the window manager put on the native window Window (left,
// top, right, bottom). None before the window manager has framed it, when
// there is no window manager, when Window is 0, or when not on X11.
std::optional<QMargins> X11FrameExtents(WId Window);

// Whether the native event Message of type EventType (as a widget's
// nativeEvent() gets them) says that the frame extents of Window changed.
// False for every event when not on X11.
bool IsFrameExtentsChange(const QByteArray& EventType, const void* Message,
                          WId Window);
