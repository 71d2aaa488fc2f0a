// Drives the real program in a real X server, as a player would: on an
// XSession, real key presses and clicks through xdotool (XTEST), sizes from
// xwininfo and xprop, and pixels from screenshots taken with ImageMagick's
// import. Game starts the built program on the session and ends it, by
// process id, if it is still running at the end.
#pragma once

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "FieldReader.h"  // for the tests that read the field
#include "XSession.h"

// Where a top-level window is: its client area (absolute) and the frame the
// window manager put around it.
struct WindowGeometry {
  QRect client;
  QMargins frame;
  bool viewable = false;
  QRect Outer() const { return client.marginsAdded(frame); }
};

// The real program on a session.
class Game {
 public:
  explicit Game(XSession& Session);
  // Starts Program with Arguments in place of the built program (the
  // Windows build under Wine, for one).
  Game(XSession& Session, QString Program, QStringList Arguments);
  ~Game();  // ends the program, by its process id, if it still runs

  // Starts the program with Extra added to its environment and waits until
  // its main window is shown and painted with its menu bar, and framed when
  // the session has a window manager. False (with a reason in *Error) when
  // that does not happen.
  bool Launch(QString* Error, const QStringList& Extra = {});

  QString Window() const { return window_; }
  WindowGeometry Geometry() const;
  QImage Screenshot() const { return session_.Screenshot(); }

  // The menu bar's items, left to right, in screen coordinates, as they are
  // seen in Shot: runs of text separated by wider gaps.
  std::vector<QRect> MenuBarItems(const QImage& Shot) const;
  // Clicks menu-bar item Index (0 Game, 1 Settings, 2 About, 3 Exit) once
  // the menu bar shows its four items; false when it does not within 10 s.
  bool ClickMenuBar(int Index);
  // Opens menu Menu of the menu bar and clicks its Item-th command
  // (separators do not count).
  bool ClickMenuItem(int Menu, int Item);

  // Presses and releases a key (an xdotool key name) on the active window.
  void Key(const QString& Name);
  // Makes the window the active one, so that keys reach it.
  bool Activate();
  // Stops the game's clock with Enter and waits until the screen within
  // Area (the field) has held still for longer than a tick at the starting
  // speed. False when it does not within 10 s.
  bool Pause(const QRect& Area);

  // Waits for the program to end; its exit code, or nullopt if it runs on.
  std::optional<int> WaitForExit(int TimeoutMs = 10000);
  bool Running() const;
  QString Output() const;  // what it wrote to standard error so far

 private:
  XSession& session_;
  QString program_;
  QStringList arguments_;
  QProcess process_;
  QString window_;
  QString errors_;  // the file its standard error goes to
};
