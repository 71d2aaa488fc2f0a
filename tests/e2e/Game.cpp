/*
 * Starts a program on an X session and plays it from outside. Launch() finds the main window and
 * keeps its id, which the geometry, menu and activation calls hand to the command-line tools, so
 * it has to succeed before they are used. What the program shows is read back from screenshots by
 * looking for dark pixels in the menus. The program reacts in its own time, so most steps poll
 * with WaitUntil() instead of expecting a result at once. Its standard error goes to a temporary
 * file that Output() reads and the destructor removes.
 */
#include "Game.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <utility>

#ifndef ZELVORA_BIN
#error "ZELVORA_BIN must name the program under test"
#endif

namespace {

// Black text on the light menu bar and menus.
bool Ink(QRgb p) { return qGray(p) < 110; }

// Runs of true values in Flags, as [first, last] pairs, joined across gaps
// of at most Gap.
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& Flags, int Gap) {
  // Neighbouring indices differ by 1, hence Gap + 1: with Gap 2, true values at 3 and 6 make one
  // run, but 3 and 7 make two.
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < int(Flags.size()); ++i) {
    if (!Flags[i]) continue;
    if (!runs.empty() && i - runs.back().second <= Gap + 1)
      runs.back().second = i;
    else
      runs.emplace_back(i, i);
  }
  return runs;
}
}  // namespace

// ------------------------------------------------------------ Game

Game::Game(XSession& Session) : Game(Session, ZELVORA_BIN, {}) {}

Game::Game(XSession& Session, QString Program, QStringList Arguments)
    : session_(Session),
      program_(std::move(Program)),
      arguments_(std::move(Arguments)) {}

Game::~Game() {
  StopProcess(&process_);
  if (!errors_.isEmpty()) QFile::remove(errors_);
}

bool Game::Launch(QString* Error, const QStringList& Extra) {
  QProcessEnvironment env = session_.Environment();
  // Splits at the first '=' only, so a value may contain more of them: A=b=c sets A to b=c.
  for (const QString& e : Extra)
    env.insert(e.section('=', 0, 0), e.section('=', 1));
  process_.setProcessEnvironment(env);
  {
    // The object serves only to create a file with a unique name. With automatic removal off, the
    // file outlives this block for the program to write to.
    QTemporaryFile file(QDir::tempPath() + "/zelvora-e2e-XXXXXX.log");
    file.setAutoRemove(false);
    file.open();
    errors_ = file.fileName();
  }
  process_.setStandardErrorFile(errors_);
  process_.start(program_, arguments_);
  if (!process_.waitForStarted(kStartUpMs)) {
    *Error = "the program did not start: " + process_.errorString();
    return false;
  }
  const QString pid = QString::number(process_.processId());
  // Also stops waiting when the program has ended, so an early exit is reported at once; window_
  // is then empty, which the test below catches.
  const bool found = WaitUntil(
      [&] {
        // --all demands that both process id and title match; of several matches the first line is
        // taken.
        window_ = session_
                      .Run("xdotool", {"search", "--all", "--onlyvisible",
                                       "--pid", pid, "--name", "^Zelvora$"})
                      .section('\n', 0, 0);
        return !window_.isEmpty() || !Running();
      },
      kStartUpMs);
  if (!found || window_.isEmpty()) {
    *Error = "no window appeared; the program said: " + Output();
    return false;
  }
  // Framed by the window manager, if any, and painted: its menu bar shows.
  const bool ready = WaitUntil(
      [&] {
        const WindowGeometry g = Geometry();
        // A frame is demanded only where a window manager exists to give one. Four readable menu
        // items show that the window has been painted.
        return g.viewable &&
               (!g.frame.isNull() || !session_.HasWindowManager()) &&
               MenuBarItems(Screenshot()).size() == 4;
      },
      kStartUpMs);
  if (!ready) {
    const WindowGeometry g = Geometry();
    const QImage shot = Screenshot();
    *Error = QString(
                 "the window was not framed and painted with its menu "
                 "bar: client %1,%2 %3x%4, frame %5 %6 %7 %8, %9, %10 "
                 "menu-bar items")
                 .arg(g.client.x())
                 .arg(g.client.y())
                 .arg(g.client.width())
                 .arg(g.client.height())
                 .arg(g.frame.left())
                 .arg(g.frame.top())
                 .arg(g.frame.right())
                 .arg(g.frame.bottom())
                 .arg(g.viewable ? "viewable" : "not viewable")
                 .arg(MenuBarItems(shot).size());
    return false;
  }
  return true;
}

WindowGeometry Game::Geometry() const {
  WindowGeometry g;
  // A field missing from the tool's answer reads as 0, so a window that has gone gives an empty
  // client area and is not viewable.
  const QString info = session_.Run("xwininfo", {"-id", window_});
  auto field = [&](const char* name) {
    const QRegularExpression re(QString(name) + R"(:\s*(-?\d+))");
    return re.match(info).captured(1).toInt();
  };
  g.client =
      QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"));
  g.viewable = info.contains("IsViewable");
  const QString extents =
      session_.Run("xprop", {"-id", window_, "_NET_FRAME_EXTENTS"});
  const QRegularExpression re(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))");
  const QRegularExpressionMatch m = re.match(extents);
  // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom;
  // hence capture 3 before 2.
  if (m.hasMatch())
    g.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(),
                       m.captured(2).toInt(), m.captured(4).toInt());
  return g;
}

std::vector<QRect> Game::MenuBarItems(const QImage& Shot) const {
  const QRect c = Geometry().client;
  if (Shot.isNull() || c.isEmpty() || !Shot.rect().contains(c)) return {};
  // The bar's rows: from the client's top, as long as the right end of the
  // row is the bar's plain background.
  const QRgb bg = Shot.pixel(c.right() - 2, c.top() + 2);
  // Ends as the first row below the bar, and looks no further than 80 rows.
  int bottom = c.top();
  while (bottom < c.top() + 80) {
    bool plain = true;
    for (int x = c.right() - 30; x <= c.right() - 2; ++x)
      plain = plain && Shot.pixel(x, bottom) == bg;
    if (!plain) break;
    ++bottom;
  }
  std::vector<bool> ink(c.width(), false);
  for (int y = c.top(); y < bottom; ++y)
    for (int x = 0; x < c.width(); ++x)
      if (Ink(Shot.pixel(c.left() + x, y))) ink[x] = true;
  // Up to six blank columns, such as the space between letters, stay within an item: ink at
  // columns 40 and 47 joins, at 40 and 48 it splits.
  std::vector<QRect> items;
  for (auto [first, last] : Runs(ink, 6))
    items.emplace_back(QPoint(c.left() + first, c.top()),
                       QPoint(c.left() + last, bottom - 1));
  return items;
}

bool Game::ClickMenuBar(int Index) {
  // The menu bar may not be readable yet: a window that just closed over it
  // leaves it to be repainted.
  std::vector<QRect> items;
  // The click uses the very reading that passed the test. Index must be 0 to 3, as it is not
  // checked.
  if (!WaitUntil([&] {
        items = MenuBarItems(Screenshot());
        return items.size() == 4;
      }))
    return false;
  const QPoint p = items[Index].center();
  session_.Run("xdotool", {"mousemove", "--sync", QString::number(p.x()),
                           QString::number(p.y()), "click", "1"});
  return true;
}

bool Game::ClickMenuItem(int Menu, int Item) {
  if (!ClickMenuBar(Menu)) return false;
  // The menu is a window of its own: wait for it and read its commands'
  // text rows (a separator is a thin line, not a row of text).
  const QString pid = QString::number(process_.processId());
  // Both are filled in by the polling below and used after it for the click.
  QRect popup;
  std::vector<std::pair<int, int>> rows;
  const bool open = WaitUntil([&] {
    for (const QString& id :
         session_.Run("xdotool", {"search", "--onlyvisible", "--pid", pid})
             .split('\n', Qt::SkipEmptyParts)) {
      if (id == window_) continue;
      const QString info = session_.Run("xwininfo", {"-id", id});
      const QRegularExpression re(R"(Absolute upper-left X:\s*(\d+)[\s\S]*)"
                                  R"(Absolute upper-left Y:\s*(\d+)[\s\S]*)"
                                  R"(Width:\s*(\d+)[\s\S]*Height:\s*(\d+))");
      const QRegularExpressionMatch m = re.match(info);
      // Windows 20 pixels wide or less are not taken for the menu.
      if (m.hasMatch() && m.captured(3).toInt() > 20)
        popup = QRect(m.captured(1).toInt(), m.captured(2).toInt(),
                      m.captured(3).toInt(), m.captured(4).toInt());
    }
    if (popup.isEmpty()) return false;
    const QImage shot = Screenshot();
    // Marks the rows that hold ink. Three pixels at either side are left out, so that a dark
    // border does not mark every row.
    std::vector<bool> ink(popup.height(), false);
    for (int y = 0; y < popup.height(); ++y)
      for (int x = popup.left() + 3; x <= popup.right() - 3; ++x)
        if (Ink(shot.pixel(x, popup.top() + y))) ink[y] = true;
    rows.clear();
    // Bridging two blank rows keeps the dot of an i with its stem. A run must span five rows to
    // count as text, which drops separators.
    for (auto r : Runs(ink, 2))
      if (r.second - r.first >= 4) rows.push_back(r);
    // Too few rows may mean a menu still being drawn, so the poll goes on.
    return int(rows.size()) > Item;
  });
  if (!open) return false;
  // Rows count from the popup's top: a run from 30 to 40 in a popup at 100 is clicked at 135.
  const int y = popup.top() + (rows[Item].first + rows[Item].second) / 2;
  session_.Run("xdotool",
               {"mousemove", "--sync", QString::number(popup.center().x()),
                QString::number(y), "click", "1"});
  // Out of the way, so that no item stays highlighted in later pictures.
  session_.Run("xdotool", {"mousemove", "--sync", "0", "0"});
  return true;
}

void Game::Key(const QString& Name) { session_.Run("xdotool", {"key", Name}); }

bool Game::Activate() {
  if (!session_.HasWindowManager()) {
    // With no window manager to ask, the window takes the input focus.
    session_.Run("xdotool", {"windowfocus", "--sync", window_});
    return WaitUntil(
        [&] { return session_.Run("xdotool", {"getwindowfocus"}) == window_; });
  }
  session_.Run("xdotool", {"windowactivate", "--sync", window_});
  // The request alone proves nothing; keys go to the right window only once it is reported as the
  // active one.
  return WaitUntil(
      [&] { return session_.Run("xdotool", {"getactivewindow"}) == window_; });
}

std::optional<int> Game::WaitForExit(int TimeoutMs) {
  // The state is tested first because waitForFinished() also returns false for a process that has
  // already ended.
  if (process_.state() != QProcess::NotRunning &&
      !process_.waitForFinished(TimeoutMs))
    return std::nullopt;
  // A crash has no exit code of its own and is given as -1.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode()
                                                       : -1;
}

bool Game::Running() const { return process_.state() != QProcess::NotRunning; }

QString Game::Output() const {
  QFile file(errors_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(file.readAll());
}

bool Game::Pause(const QRect& Area) {
  constexpr int kStillMs = 600;  // a tick is 500 ms at the starting speed
  if (!Activate()) return false;
  Key("Return");
  // Taken after the key press, so the comparison starts from a picture in which the key may not
  // have worked yet.
  QImage last = Screenshot().copy(Area);
  QElapsedTimer still;
  still.start();
  return WaitUntil([&] {
    QImage now = Screenshot().copy(Area);
    // Each change starts the count afresh: a clock still ticking every 500 ms keeps resetting it
    // before 600 ms have passed.
    if (now != last) {
      last = std::move(now);
      still.restart();
    }
    return still.elapsed() > kStillMs;
  });
}
