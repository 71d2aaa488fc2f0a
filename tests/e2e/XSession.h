// A private X server for programs under test and benchmarks: Xvfb with
// openbox managing its windows, and the X tools run on it.
//
// XSession starts its own server on a display number that Xvfb picks itself
// (-displayfd), so nothing already running is touched; ZELVORA_E2E_DISPLAY
// names a running server to use instead. It stops only what it started, by
// process id.
//
// Waits poll for what they wait for, with a time limit; nothing sleeps for
// a fixed time where something can be awaited.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Polls Condition every 20 ms until it holds or TimeoutMs has passed.
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 10000);

// How long a server or the program may take to come up. The first start on
// a fresh machine builds the font cache and loads everything from a cold
// disk, on a machine that may be busy building: far more than the usual
// second, and still bounded.
constexpr int kStartUpMs = 60000;

// Ends a process this program started, by its process id: asks it to
// terminate, then kills it if it has not ended within 3 s.
void StopProcess(QProcess* Process);

class XSession {
 public:
  enum class WindowManager { kOpenbox, kNone };

  // With openbox; OpenboxConfig holds extra lines for its configuration
  // (inside <openbox_config>), empty for its defaults.
  explicit XSession(QString OpenboxConfig = {});
  // With openbox, or a bare server with no window manager at all.
  explicit XSession(WindowManager Manager);
  bool HasWindowManager() const { return manager_ == WindowManager::kOpenbox; }
  ~XSession();  // Stop()
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server and the window manager and waits until both answer.
  // On failure returns false with a reason in *Error and leaves nothing
  // running.
  bool Start(QString* Error);
  void Stop();

  QString Display() const { return display_; }
  // The environment for a program on this display: the caller's, with the
  // display set and any platform or Wayland choice taken out.
  QProcessEnvironment Environment() const;

  // Runs an X tool on this display to its end (10 s at most); its standard
  // output, trimmed. *ExitCode gets its exit code (-1 when it did not run).
  QString Run(const QString& Program, const QStringList& Arguments,
              int* ExitCode = nullptr) const;
  // The whole screen.
  QImage Screenshot() const;

 private:
  WindowManager manager_ = WindowManager::kOpenbox;
  QString openboxConfig_;
  QString display_;
  std::unique_ptr<QProcess> xvfb_;
  std::unique_ptr<QProcess> wm_;
  QString configDir_;
};
