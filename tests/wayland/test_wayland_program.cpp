// The program as a native Wayland client in a process of its own, under a
// private Weston: how it ends. The real binary where no input is needed;
// elsewhere wayland_player, the program's own start-up with a remote
// control on standard input (the compositor takes no outside input).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"  // FieldReader, WaitUntil
#include "Weston.h"
#include "gtest/gtest.h"

#ifndef ZELVORA_BIN
#error "ZELVORA_BIN must name the program under test"
#endif
#ifndef ZELVORA_PLAYER
#error "ZELVORA_PLAYER must name the remote-controlled program"
#endif
#ifndef ZELVORA_WAYLAND_LSAN_SUPP
#error "ZELVORA_WAYLAND_LSAN_SUPP must name the leak suppressions"
#endif

namespace {

// A program on the compositor. Its errors go to a file, so that however
// much it says there, it never waits for the test to read it.
class Client {
 public:
  Client(const QString& Program, const QProcessEnvironment& Env) {
    errors_.open();
    process_.setProcessEnvironment(Env);
    process_.setStandardErrorFile(errors_.fileName());
    process_.start(Program, {});
  }
  ~Client() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();  // by its process id
      process_.waitForFinished(5000);
    }
  }

  bool Started() { return process_.waitForStarted(10000); }
  bool Running() {
    process_.waitForFinished(0);  // takes note of an end
    return process_.state() != QProcess::NotRunning;
  }
  void Send(const char* Command) {
    process_.write(QByteArray(Command) + '\n');
    process_.waitForBytesWritten(5000);
  }
  // Waits (30 s at most) for Line on its standard output.
  bool Said(const QByteArray& Line) {
    return WaitUntil(
        [&] {
          process_.waitForReadyRead(50);
          output_ += process_.readAllStandardOutput();
          return output_.split('\n').contains(Line);
        },
        30000);
  }
  // Its exit code once it has ended normally within 10 s; none when it
  // runs on or was ended by a signal (a crash, a core dump).
  std::optional<int> Ended() {
    if (!process_.waitForFinished(10000) ||
        process_.exitStatus() != QProcess::NormalExit)
      return std::nullopt;
    return process_.exitCode();
  }
  std::string Errors() {
    QFile file(errors_.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                          : std::string();
  }

 private:
  QTemporaryFile errors_;
  QProcess process_;
  QByteArray output_;
};

// Waits until the compositor shows a window, or, with a reader, the field;
// false at once should Program end first.
bool Shows(Weston& Compositor, Client& Program,
           const FieldReader* Reader = nullptr) {
  bool shown = false;
  WaitUntil(
      [&] {
        if (!Program.Running()) return true;
        const QImage shot = Compositor.Screenshot();
        shown = !shot.isNull() &&
                (Reader ? Reader->FindOrigin(shot, shot.rect()).has_value()
                        : !Composed(shot).isEmpty());
        return shown;
      },
      60000);  // a cold start waits for the font cache
  return shown;
}

// In the sanitizer build, a program under test runs with the suppressions
// for what Qt's Wayland plugin leaves behind at exit.
QProcessEnvironment Sanitized(QProcessEnvironment Env) {
  if (Env.contains("LSAN_OPTIONS") || Env.contains("ASAN_OPTIONS"))
    Env.insert("LSAN_OPTIONS", Env.value("LSAN_OPTIONS") +
                                   ":suppressions=" ZELVORA_WAYLAND_LSAN_SUPP);
  return Env;
}

class WaylandProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(reader.Loaded()) << "tile sheet not found";
    StartCompositor();
  }
  void StartCompositor() {
    QString why;
    ASSERT_TRUE(weston.Start(&why)) << why.toStdString();
  }
  QProcessEnvironment Env() const {
    return Sanitized(
        weston.Environment(QProcessEnvironment::systemEnvironment()));
  }

  Weston weston;
  FieldReader reader;
};

// What the real program tells the compositor about its window: its title,
// and the desktop entry it is installed with (dist/linux), through which a
// compositor finds its name and icon for a task bar.
TEST_F(WaylandProgram, RealProgramGivesItsTitleAndDesktopEntry) {
  QProcessEnvironment env = Env();
  env.insert("WAYLAND_DEBUG", "client");  // its requests, on standard error
  Client program(ZELVORA_BIN, env);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(Shows(weston, program)) << "no window";
  const std::string said = program.Errors();
  EXPECT_NE(said.find(".set_title(\"Zelvora\")"), std::string::npos);
  EXPECT_NE(said.find(".set_app_id(\"com.example.Zelvora\")"),
            std::string::npos);
}

TEST_F(WaylandProgram, ExitAndTheCloseButtonEndItWithStatusZero) {
  struct Case {
    const char* name;
    bool start;
    const char* command;
  };
  constexpr Case kCases[] = {
      {"Exit before any Start", false, "exit"},
      {"Exit during a game", true, "exit"},
      {"close button before any Start", false, "close"},
      {"close button during a game", true, "close"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Client player(ZELVORA_PLAYER, Env());
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(Shows(weston, player)) << "no window; " << player.Errors();
    if (c.start) {
      player.Send("start");
      ASSERT_TRUE(Shows(weston, player, &reader))
          << "no field; " << player.Errors();
    }
    player.Send(c.command);
    EXPECT_EQ(player.Ended(), 0) << player.Errors();
    EXPECT_TRUE(WaitUntil([&] {
      return Composed(weston.Screenshot()).isEmpty();
    })) << "a window stayed on the desktop";
  }
}

// The compositor goes away: the program ends with a message, not by a
// signal (no crash report, no core dump), whatever it was doing.
TEST_F(WaylandProgram, CompositorGoingAwayEndsItWithoutACrash) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<const char*> commands;
    const char* awaited;  // a line the program says when ready, if any
  };
  const Case kCases[] = {
      {"the program itself, before Start", ZELVORA_BIN, {}, nullptr},
      {"a game at 1 ms a row",
       ZELVORA_PLAYER,
       {"start", "faster", "faster", "faster", "faster", "faster"},
       nullptr},
      {"the About dialog open over a game",
       ZELVORA_PLAYER,
       {"start", "about"},
       "about"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!weston.Running()) StartCompositor();
    Client client(c.program, Env());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(Shows(weston, client)) << "no window; " << client.Errors();
    for (const char* command : c.commands) client.Send(command);
    if (!c.commands.empty()) {
      ASSERT_TRUE(Shows(weston, client, &reader))
          << "no field; " << client.Errors();
    }
    if (c.awaited) {
      ASSERT_TRUE(client.Said(c.awaited))
          << c.awaited << "; " << client.Errors();
    }
    weston.Stop();
    const std::optional<int> code = client.Ended();
    ASSERT_TRUE(code.has_value())
        << "ran on or ended by a signal; " << client.Errors();
    EXPECT_NE(*code, 0) << "reported success";
    const std::string errors = client.Errors();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  }
}

// Asked for Wayland where no compositor answers: one line saying so and how
// to play on X11 instead, exit code 2, no core dump.
TEST(WaylandUnreachable, SaysSoInOneLineAndExitsNonZero) {
  QTemporaryDir runtime;  // mode 0700, and no compositor in it
  ASSERT_TRUE(runtime.isValid());
  {
    // What a compositor that died leaves behind: a socket nobody answers.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(runtime.filePath("stale"));
    std::strncpy(a.sun_path, path.constData(), sizeof a.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
  }
  struct Case {
    const char* name;
    const char* display;  // WAYLAND_DISPLAY, or null for none
    bool runtime;         // XDG_RUNTIME_DIR set
  };
  constexpr Case kCases[] = {
      {"no socket of that name", "nosuch", true},
      {"WAYLAND_DISPLAY not set", nullptr, true},
      {"a socket left behind, nobody answering", "stale", true},
      {"XDG_RUNTIME_DIR not set", "stale", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env =
        Sanitized(QProcessEnvironment::systemEnvironment());
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"})
      env.remove(name);
    if (c.runtime) env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "wayland");
    if (c.display) env.insert("WAYLAND_DISPLAY", c.display);
    Client program(ZELVORA_BIN, env);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Ended(), 2);
    const QString errors = QString::fromStdString(program.Errors());
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith("zelvora: cannot reach a Wayland display"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("QT_QPA_PLATFORM=xcb")) << errors.toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
