#include "platform/Display.h"

#include <QByteArray>
#include <cstdlib>

#include "platform/StartupReport.h"

namespace {

// Wayland asked for alone (QT_QPA_PLATFORM=wayland): there is no other
// platform for the toolkit to fall back on when no compositor answers.
bool WaylandOnly() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.startsWith("wayland") && !platform.contains(';');
}

// Wayland alone was asked for and cannot be reached: said in one line in
// place of the toolkit's "Failed to create wl_display" and its abort.
[[noreturn]] void NoWaylandDisplay() {
  const QByteArray name = qgetenv("WAYLAND_DISPLAY");
  const QByteArray where =
      qgetenv("XDG_RUNTIME_DIR").isEmpty() && !name.startsWith('/')
          ? "XDG_RUNTIME_DIR, where its socket would be, is not set"
      : name.isEmpty()
          ? "no compositor answers at the default wayland-0, WAYLAND_DISPLAY "
            "is not set"
          : "no compositor answers at WAYLAND_DISPLAY=" + name;
  ReportStartup("zelvora: cannot reach a Wayland display (" +
                where.toStdString() +
                "); to play on X11 instead, run it with QT_QPA_PLATFORM=xcb\n");
  std::_Exit(2);
}

// A player who started the game outside a desktop session, or a build run
// on a machine without one: both are told what to do.
const char kNoDisplay[] =
    "zelvora: no display to open the game's window on (neither DISPLAY nor "
    "WAYLAND_DISPLAY is set); start Zelvora from your desktop session, or "
    "headless under Xvfb: xvfb-run -a zelvora (in its source tree: xvfb-run "
    "-a make run)\n";

}  // namespace

// Only the X11 and Wayland platforms need a display named in the
// environment; Wayland alone is left to the toolkit, which tries its
// default socket without a name.
void CheckDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (WaylandOnly()) {
    // Without a runtime folder the Wayland library says so itself, in a
    // line of its own, before the toolkit gives up.
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty() &&
        !qgetenv("WAYLAND_DISPLAY").startsWith('/'))
      NoWaylandDisplay();
    return;
  }
  if (!platform.isEmpty() && !platform.startsWith("xcb") &&
      !platform.startsWith("wayland"))
    return;
  if (!qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty())
    return;
  ReportStartup(kNoDisplay);
  std::exit(2);
}

void ExplainToolkitFailure(const std::vector<std::string>& Warnings) {
  // A missing plugin is said in the toolkit's own words.
  bool noPlugin = false;
  for (const std::string& w : Warnings)
    noPlugin |= w.find("Could not find the Qt platform") != std::string::npos;
  if (WaylandOnly() && !noPlugin) NoWaylandDisplay();
}
