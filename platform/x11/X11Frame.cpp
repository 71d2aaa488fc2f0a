/*
 * Asks the X server, over the toolkit's own connection, how far a window's frame reaches beyond
 * it, and recognises the event that reports a change of those widths. Without an X11 connection
 * the answers are false or empty.
 */
#include "platform/qt/X11Frame.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

xcb_connection_t* X11Connection() {
  auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
              : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* c) {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  // A failed reply leaves the atom unset, so the next call asks again; once known, it costs no
  // round trip.
  if (atom == XCB_ATOM_NONE) {
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (r) atom = r->atom;
    std::free(r);
  }
  return atom;
}

}  // namespace

bool X11Running() { return X11Connection() != nullptr; }

std::optional<QMargins> X11FrameExtents(WId Window) {
  xcb_connection_t* c = X11Connection();
  if (!c || !Window) return std::nullopt;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, xcb_window_t(Window), FrameExtentsAtom(c),
                       XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  std::optional<QMargins> m;
  // A window without the property gives a reply of format 0, hence no margins.
  if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
    const auto* v =
        static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    // QMargins takes left, top, right, bottom: 1, 2, 30, 4 becomes top 30, right 2.
    m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // l r t b
  }
  std::free(r);
  return m;
}

bool IsFrameExtentsChange(const QByteArray& EventType, const void* Message,
                          WId Window) {
  if (EventType != "xcb_generic_event_t" || !Window) return false;
  const auto* e = static_cast<const xcb_generic_event_t*>(Message);
  // The high bit only marks events sent by another client: 0x9C counts as 0x1C.
  if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
  xcb_connection_t* c = X11Connection();
  return c && p->window == xcb_window_t(Window) &&
         p->atom == FrameExtentsAtom(c);
}
