// WaylandMaximise: a window of fixed size, asked to maximise on Wayland,
// stays as it was.
//
// Qt's own title bar on Wayland offers a maximise button on every window
// whatever its flags say, and a compositor such as Weston answers it with a
// configure of its own size, which a window held to one size cannot meet:
// the compositor drops the connection, and the program ends. So as soon as
// maximising is asked for, the window's size is let go; once the compositor
// has maximised it, the window asks to be normal again; once the compositor
// reports it normal, it takes its fixed size back. Meanwhile its minimum and
// maximum sizes differ. Only a window of fixed size (its minimum and maximum
// sizes equal) when the maximise comes is held so; any other is maximised
// as usual.
#pragma once

class QWidget;

// On Wayland (the application's platform name starts with "wayland"),
// attaches the refusal above to Window's toolkit window, unless it has one;
// elsewhere does nothing. Call it each time Window shows: changing a
// widget's flags may give it a new toolkit window. The refusal is owned by
// the toolkit window and goes with it.
// REQUIRES: Window is a top-level widget.
void RefuseMaximiseOnWayland(QWidget* Window);
