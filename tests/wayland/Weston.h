// A private Weston compositor for tests, started and stopped by the test:
// the headless backend with the pixman renderer, on a socket of its own in a
// runtime folder of its own (mode 0700), with its screenshot tool enabled
// (--debug). Its desktop has a plain background and no panel, so that
// windows stand out in screenshots.
//
// The compositor takes no outside input: tests drive the windows from
// inside their own process, or run a program that drives itself.
//
// Weston runs as a child of the test and is stopped by its process id; it is
// also told to end should the test process die first. Nothing here needs a
// Qt application object, so a test can start the compositor before it makes
// the QApplication that is to connect to it. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class Weston {
 public:
  // The desktop's colour where no window is.
  static constexpr QRgb kBackground = 0xFF336699;

  Weston() = default;
  ~Weston();  // Stop()
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Starts the compositor and waits (30 s at most) until it answers on its
  // socket and takes screenshots. On failure returns false with the reason
  // in *Error and leaves nothing running; weston or weston-screenshooter
  // not being installed is a failure, not a reason to skip.
  bool Start(QString* Error);
  // Ends the compositor (SIGTERM, SIGKILL after 5 s) and removes its folder.
  // Does nothing when it is not running.
  void Stop();
  // Whether the compositor process is still alive.
  bool Running();

  QString Socket() const { return socket_; }
  QString RuntimeDir() const { return dir_ ? dir_->path() : QString(); }

  // Base with what a client of this compositor needs: WAYLAND_DISPLAY,
  // XDG_RUNTIME_DIR and QT_QPA_PLATFORM=wayland; DISPLAY and anything that
  // would pick another platform removed, so that nothing reaches X11.
  QProcessEnvironment Environment(QProcessEnvironment Base) const;
  // The same, into this process's own environment.
  void Export() const;

  // What the compositor composed, from weston-screenshooter (10 s at most),
  // in Format_RGB32. A null image on failure, with the reason in *Error.
  QImage Screenshot(QString* Error = nullptr) const;

  // What weston wrote so far (its log), for failure messages.
  QString Log() const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString socket_;
  pid_t pid_ = -1;
};

// The bounding box of everything in Shot that is not the bare desktop; an
// empty rectangle when no window shows.
QRect Composed(const QImage& Shot);

// Where Part appears in Shot pixel for pixel (alpha ignored), searched from
// the top left; none when it does not.
std::optional<QPoint> Find(const QImage& Shot, const QImage& Part);
