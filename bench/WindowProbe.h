// What the window bench's child processes measure about themselves: clocks,
// CPU time, memory, the first paint of a window and the events they handle;
// and what the key-to-screen probe and the children agree on: the field's
// fingerprint and the places of the bare widget's rectangle. Each child
// prints its figures as "name value" lines on standard output and the
// driver (bench_window.cpp) reads them back.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace probe {

// The monotonic clock in nanoseconds; one clock for every process on the
// machine, so a child can measure from a moment its parent took.
inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// CPU time used by the whole process so far (every thread, user and
// system), in seconds, at nanosecond resolution.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A "Name: value kB" line of /proc/self/status (VmHWM, VmRSS), in kB; -1
// when it is not there.
inline long StatusKb(const char* Name) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(Name) + ":";
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0)
      return std::atol(line.c_str() + prefix.size());
  return -1;
}

// The field the probe reads back: the game's 16 x 21 cells of 16 pixels (the
// score row, the walls and the play area), and the same area of the bare
// widget.
inline constexpr int kFieldWidth = 256;
inline constexpr int kFieldHeight = 336;

// A hash of four pixels on the diagonal of every cell of the field below
// the score row, given Rgb(X, Y) as 0x00RRGGBB in logical pixels: enough to
// tell every position of a piece and every heap apart, and cheap enough to
// take after every tick. The score row is left out: on a screen of another
// pixel ratio its text is rasterised anew, and a score changes only with
// the heap.
template <class F>
std::uint32_t Fingerprint(F&& Rgb) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (int y = 16; y < kFieldHeight; y += 16)
    for (int x = 0; x < kFieldWidth; x += 16)
      for (int d = 2; d < 16; d += 4) {
        std::uint32_t p = Rgb(x + d, y + d) & 0x00FFFFFF;
        for (int i = 0; i < 3; ++i, p >>= 8) h = (h ^ (p & 0xFF)) * 16777619u;
      }
  return h;
}

// Where the bare widget fills its 16 x 48 rectangle after its N-th key
// press: one column further on each time (columns 2 ... 14), so that every
// press shows at a new place. Its clock's block keeps to column 0.
inline QRect KeySlot(long N) {
  return QRect(32 + 16 * int(N % 13), 96 + 48 * int(N % 3), 16, 48);
}

inline void Print(const char* Name, double Value) {
  std::printf("%s %.9g\n", Name, Value);
  std::fflush(stdout);
}

// For "startup": prints Name with the milliseconds since the parent's T0.
inline void Mark(const char* Name, const std::string& Mode, std::int64_t T0) {
  if (Mode == "startup") Print(Name, double(NowNs() - T0) * 1e-6);
}

// For "startup", at the first paint: the milliseconds since the parent's T0
// (startup_ms) and the CPU time used so far (startup_cpu_ms).
inline void PrintStartup(std::int64_t T0) {
  Print("startup_ms", double(NowNs() - T0) * 1e-6);
  Print("startup_cpu_ms", CpuSeconds() * 1e3);
}

// For "keys", once the child takes keys: where the probe is to look. The
// X window of Window ("window ID"), the top left of Field in it in logical
// pixels (field_x, field_y) and its device pixel ratio (ratio); "ready"
// last.
inline void PrintReady(QWidget* Window, QWidget* Field) {
  const QPoint at = Field->mapTo(Window, QPoint(0, 0));
  std::printf("window %llu\n",
              static_cast<unsigned long long>(Window->winId()));
  Print("field_x", at.x());
  Print("field_y", at.y());
  Print("ratio", Window->devicePixelRatioF());
  Print("ready", 1);
}

// Calls Done once, when the first paint of Window (the window or any of its
// children) has been drawn and handed to the window system: the repaint
// that paints a widget finishes its whole window before the event loop
// takes the next event, so Done runs as the next event.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* Window, std::function<void()> Done)
      : window_(Window), done_(std::move(Done)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (!seen_ && Event->type() == QEvent::Paint && Object->isWidgetType() &&
        static_cast<QWidget*>(Object)->window() == window_) {
      seen_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { done_(); });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> done_;
  bool seen_ = false;
};

// Counts the timer events and all events the process handles while on:
// what wakes an idle program.
class EventCounter : public QObject {
 public:
  EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~EventCounter() override {
    QCoreApplication::instance()->removeEventFilter(this);
  }
  long timers = 0;
  long events = 0;
  bool on = false;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (on) {
      ++events;
      if (Event->type() == QEvent::Timer) ++timers;
    }
    return false;
  }
};

// The CPU time of the process over Seconds of its event loop, from now on,
// as a share of one core; then calls Done. The events it handled meanwhile
// are printed with it.
inline void MeasureIdle(int Seconds, std::function<void()> Done) {
  auto* counter = new EventCounter;
  const double cpu0 = CpuSeconds();
  const std::int64_t t0 = NowNs();
  counter->on = true;
  QTimer::singleShot(Seconds * 1000, Qt::PreciseTimer, counter, [=] {
    counter->on = false;
    const double cpu = CpuSeconds() - cpu0;
    const double wall = double(NowNs() - t0) * 1e-9;
    Print("idle_cpu_s", cpu);
    Print("idle_wall_s", wall);
    Print("idle_share", cpu / wall);
    // The counter's own single-shot timer is one of them.
    Print("idle_timer_events", double(counter->timers - 1));
    Print("idle_events", double(counter->events));
    counter->deleteLater();
    Done();
  });
}

// The arguments every child takes: argv[2] the mode, argv[3] a number
// (seconds, or for "startup" the parent's NowNs() just before it started
// the child).
struct ChildArgs {
  std::string mode;
  std::int64_t value = 0;
};

inline bool ParseChild(int argc, char** argv, ChildArgs* Args) {
  if (argc < 4 || std::strcmp(argv[1], "--child") != 0) return false;
  Args->mode = argv[2];
  Args->value = std::strtoll(argv[3], nullptr, 10);
  return true;
}

}  // namespace probe
