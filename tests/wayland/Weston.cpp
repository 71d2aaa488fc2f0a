/*
 * Runs a headless Weston compositor as a child process in a private temporary folder and reads
 * back what it draws, so that Wayland tests see real pixels. Start writes the configuration,
 * spawns the compositor and polls until a screenshot shows nothing but background; Environment and
 * Export then point clients at its socket. The process id and the folder are the shared state:
 * Screenshot and Log read from the folder, and Stop ends the process before removing it. Composed
 * and Find work on the pictures alone, one giving the area that differs from the background, the
 * other the place of a smaller image.
 */
#include "Weston.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstring>
#include <string>
#include <vector>

namespace {

// No animations: a window is composed at once, whole, where it belongs.
constexpr char kConfig[] =
    "[core]\n"
    "idle-time=0\n"
    "[shell]\n"
    "background-color=0xff336699\n"
    "panel-position=none\n"
    "locking=false\n"
    "animation=none\n"
    "close-animation=none\n"
    "startup-animation=none\n"
    "focus-animation=none\n";
// A fixed name is enough, because the socket lies in the private runtime folder, which is new at
// each Start.
constexpr char kSocket[] = "zelvora-test";

// Starts Program with Arguments and the environment Env, in the folder Cwd,
// its output and errors appended to LogPath. Its process id, or -1. The
// child gets SIGTERM should this process die first.
pid_t Spawn(const QString& Program, const QStringList& Arguments,
            const QProcessEnvironment& Env, const QString& Cwd,
            const QString& LogPath) {
  // Everything the child needs is made before fork(): after it, only
  // async-signal-safe calls.
  std::vector<std::string> args{Program.toStdString()};
  for (const QString& a : Arguments) args.push_back(a.toStdString());
  std::vector<std::string> env;
  for (const QString& e : Env.toStringList()) env.push_back(e.toStdString());
  // These arrays point into the strings of args and env, so both must be complete first: a later
  // push_back could move the strings and leave dangling pointers.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = Cwd.toStdString(), log = LogPath.toStdString();
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid != 0) return pid;  // -1 on failure
  // The signal mask survives execve; a SIGTERM blocked in the parent would stay blocked in the
  // child, and End would have to wait for its SIGKILL.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The parent check comes after prctl: a parent that died between fork and prctl sends no signal
  // any more, but the changed parent id shows it. Failed preparation exits with 126, a failed
  // execve with 127; the caller still gets a valid process id and learns of either only by
  // waiting.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  // Runs after the dup2 calls, so descriptors 0 to 2 stay and everything else inherited from the
  // parent is closed.
  close_range(3, ~0U, 0);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Waits up to TimeoutMs for Pid to end; its wait status, or none.
std::optional<int> Reap(pid_t Pid, int TimeoutMs) {
  // Polls every 10 ms and asks before it looks at the time, so a process that has already ended is
  // reported even with a timeout of 0. A waitpid error gives -1, which counts as ended but not as
  // a normal exit.
  QElapsedTimer t;
  t.start();
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(Pid, &status, WNOHANG);
    if (r == Pid) return status;
    if (r < 0) return -1;  // not ours, or already reaped
    if (t.elapsed() > TimeoutMs) return std::nullopt;
    QThread::msleep(10);
  }
}

// Ends Pid: SIGTERM, then SIGKILL if it is still there after GraceMs.
void End(pid_t Pid, int GraceMs) {
  kill(Pid, SIGTERM);
  // Only an empty result, the timeout, leads to SIGKILL. The second Reap collects the killed child
  // so that no zombie remains.
  if (!Reap(Pid, GraceMs)) {
    kill(Pid, SIGKILL);
    Reap(Pid, 5000);
  }
}

// Tells whether something accepts connections on the socket at Path; the file's existence alone
// would not show that. The probe connection is closed at once.
bool Answers(const QString& Path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un a{};
  // The structure was zeroed and strncpy leaves its last byte alone, so the path is always
  // terminated.
  a.sun_family = AF_UNIX;
  const QByteArray p = QFile::encodeName(Path);
  std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

QString ReadAll(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll())
                                     : QString();
}

}  // namespace

Weston::~Weston() { Stop(); }

// Error must point to a string, unlike in Screenshot. A second call first ends the running
// compositor, and each failure return leaves neither a process nor a folder behind.
bool Weston::Start(QString* Error) {
  Stop();
  QString weston;
  for (const char* tool : {"weston", "weston-screenshooter"}) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
      *Error = QString(
                   "%1 is not installed; the Wayland tests need Weston "
                   "(tools/deps.sh test installs weston)")
                   .arg(tool);
      return false;
    }
    // Keeps the first path found, that of weston; the screenshot tool is only checked for here and
    // looked up again by Screenshot.
    if (weston.isEmpty()) weston = path;
  }
  dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                         "/zelvora-weston-XXXXXX");
  if (!dir_->isValid() ||
      chmod(QFile::encodeName(dir_->path()).constData(), 0700) != 0) {
    *Error = "cannot make a private runtime folder: " + dir_->errorString();
    dir_.reset();
    return false;
  }
  const QString ini = dir_->filePath("weston.ini");
  {
    // The inner scope closes the file, and so flushes it, before the compositor is started and
    // reads it.
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly) || f.write(kConfig) < 0) {
      *Error = "cannot write " + ini;
      dir_.reset();
      return false;
    }
  }
  socket_ = kSocket;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"})
    env.remove(name);
  env.insert("XDG_RUNTIME_DIR", dir_->path());
  pid_ = Spawn(weston,
               {"--config=" + ini, "--backend=headless-backend.so",
                "--use-pixman", "--socket=" + socket_, "--width=1024",
                "--height=768", "--debug", "--shell=desktop-shell.so"},
               env, dir_->path(), dir_->filePath("weston.out"));
  if (pid_ < 0) {
    *Error = "cannot start weston";
    dir_.reset();
    return false;
  }
  // Up when it answers on its socket and its desktop is drawn: the whole
  // screen the plain background.
  QElapsedTimer t;
  t.start();
  QString why = "its socket never answered";
  bool ready = false;
  // Running() ends the wait early when the child exits, which includes an execve that failed after
  // a successful fork.
  while (!ready && t.elapsed() < 30000 && Running()) {
    if (Answers(dir_->filePath(socket_))) {
      const QImage shot = Screenshot(&why);
      ready = !shot.isNull() && Composed(shot).isEmpty();
      if (!shot.isNull() && !ready) why = "its desktop was never drawn";
    }
    if (!ready) QThread::msleep(50);
  }
  if (!ready) {
    *Error = (Running() ? "weston did not come up in 30 s: " + why
                        : QString("weston ended at start")) +
             "; it said:\n" + Log();
    // Must follow the building of the message: Stop deletes the folder that holds the log quoted
    // there.
    Stop();
    return false;
  }
  return true;
}

void Weston::Stop() {
  // The guard matters because kill takes 0 and -1 as groups of processes, not as one child.
  if (pid_ > 0) End(pid_, 5000);
  pid_ = -1;
  dir_.reset();  // removes the folder, its socket with it
}

// More than a query: it reaps a child that has ended and forgets its id, so that Stop cannot
// signal an unrelated process that was given the same number. The folder stays, and Log still
// works.
bool Weston::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;  // reaped, or not ours any longer
  return false;
}

QProcessEnvironment Weston::Environment(QProcessEnvironment Base) const {
  for (const char* name :
       {"DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "ZELVORA_TEST_DISPLAY",
        "QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_DECORATION",
        "QT_WAYLAND_SHELL_INTEGRATION"})
    Base.remove(name);
  Base.insert("WAYLAND_DISPLAY", socket_);
  Base.insert("XDG_RUNTIME_DIR", RuntimeDir());
  Base.insert("QT_QPA_PLATFORM", "wayland");
  return Base;
}

// Changes this process's own environment, so it has to run before the Qt application object is
// created, which is when Qt chooses its platform plugin. Variables that Environment dropped are
// unset first, since setting the remaining ones would not remove them.
void Weston::Export() const {
  const QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  const QProcessEnvironment env = Environment(all);
  for (const QString& name : all.keys())
    if (!env.contains(name)) qunsetenv(name.toLocal8Bit().constData());
  for (const QString& name : env.keys())
    qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
}

QImage Weston::Screenshot(QString* Error) const {
  QString ignored;
  QString& why = Error ? *Error : ignored;
  if (!dir_) {
    why = "weston is not running";
    return {};
  }
  // The tool writes its picture into its working folder, under a name of
  // its own: a fresh folder for each picture.
  QTemporaryDir shots(dir_->filePath("shot-XXXXXX"));
  // Starts empty, so the tool sees just these two variables; its full path is passed, so it needs
  // no PATH to be found.
  QProcessEnvironment env;
  env.insert("WAYLAND_DISPLAY", socket_);
  env.insert("XDG_RUNTIME_DIR", dir_->path());
  const QString log = shots.filePath("screenshooter.out");
  const pid_t pid =
      Spawn(QStandardPaths::findExecutable("weston-screenshooter"), {}, env,
            shots.path(), log);
  if (pid < 0) {
    why = "cannot start weston-screenshooter";
    return {};
  }
  const std::optional<int> status = Reap(pid, 10000);
  if (!status) {
    End(pid, 1000);
    why = "weston-screenshooter did not finish in 10 s";
    return {};
  }
  const QStringList pngs = QDir(shots.path()).entryList({"*.png"});
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || pngs.isEmpty()) {
    why = "weston-screenshooter failed: " + ReadAll(log);
    return {};
  }
  // The pixels are loaded into memory here, before the temporary folder goes at return. An
  // unreadable file gives a null image, which stays null through the conversion; Composed and Find
  // rely on the 32-bit format when they read rows as QRgb.
  QImage shot(shots.filePath(pngs.first()));
  if (shot.isNull()) why = "unreadable screenshot " + pngs.first();
  return shot.convertToFormat(QImage::Format_RGB32);
}

QString Weston::Log() const {
  return dir_ ? ReadAll(dir_->filePath("weston.out")) : QString();
}

// The smallest rectangle around all pixels that differ from the background, or an empty one if
// none does. Shot must have 32 bits per pixel. The corners are inclusive: a single differing pixel
// at (5, 7) gives left = right = 5 and top = bottom = 7, a rectangle of 1 by 1.
QRect Composed(const QImage& Shot) {
  int left = Shot.width(), top = Shot.height(), right = -1, bottom = -1;
  for (int y = 0; y < Shot.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(Shot.constScanLine(y));
    for (int x = 0; x < Shot.width(); ++x)
      if ((row[x] | 0xFF000000) != Weston::kBackground) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Returns the topmost exact match, the leftmost within that row. An empty Part, or one larger than
// Shot, gives none. With a Shot 1024 wide and a Part 100 wide, x runs from 0 to 924.
std::optional<QPoint> Find(const QImage& Shot, const QImage& Part) {
  const QImage part = Part.convertToFormat(QImage::Format_RGB32);
  const int w = part.width(), h = part.height();
  if (w == 0 || h == 0) return std::nullopt;
  // Compares colour only: 0xFF336699 and 0x00336699 differ just in the top byte, which the mask
  // drops, so they count as the same.
  auto same = [](QRgb a, QRgb b) { return ((a ^ b) & 0x00FFFFFF) == 0; };
  for (int y = 0; y + h <= Shot.height(); ++y)
    for (int x = 0; x + w <= Shot.width(); ++x) {
      bool match = true;
      for (int j = 0; match && j < h; ++j) {
        const auto* s =
            reinterpret_cast<const QRgb*>(Shot.constScanLine(y + j)) + x;
        const auto* p = reinterpret_cast<const QRgb*>(part.constScanLine(j));
        for (int i = 0; match && i < w; ++i) match = same(s[i], p[i]);
      }
      if (match) return QPoint(x, y);
    }
  return std::nullopt;
}
