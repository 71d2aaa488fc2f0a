// The Windows packages as a player gets them, under Wine on a private X
// server: the portable zip unpacked into a fresh prefix, and the installer
// run silently in another, each program driven by real clicks and keys and
// read back from screenshots. ZELVORA_WINDOWS_BUILD names the folder that
// holds the packages (make windows); the screenshots are left in its shots/.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"
#include "Wine.h"

namespace {

constexpr int kFieldWidth = 256;
constexpr int kFieldHeight = 336;
enum { kGame = 0, kAbout = 2, kExit = 3 };
enum { kStart = 0 };
const char kUninstallKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvora)";

QString Build() { return qEnvironmentVariable("ZELVORA_WINDOWS_BUILD"); }

// The one file in the build folder whose name matches Pattern.
QString Package(const QString& Pattern) {
  const QStringList found =
      QDir(Build()).entryList({Pattern}, QDir::Files, QDir::Name);
  return found.size() == 1 ? Build() + "/" + found[0] : QString();
}

void Save(const QImage& Shot, const QString& Name) {
  QDir(Build()).mkpath("shots");
  Shot.save(Build() + "/shots/" + Name + ".png");
}

// A piece's cells moved to the top-left corner, in reading order: the same
// for the same shape wherever it has fallen to.
std::vector<QPoint> Shape(std::vector<QPoint> Cells) {
  if (Cells.empty()) return Cells;
  int left = Cells[0].x(), top = Cells[0].y();
  for (QPoint p : Cells) {
    left = std::min(left, p.x());
    top = std::min(top, p.y());
  }
  for (QPoint& p : Cells) p -= QPoint(left, top);
  std::sort(Cells.begin(), Cells.end(), [](QPoint a, QPoint b) {
    return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
  });
  return Cells;
}

// Every file and folder under Dir whose name mentions the game.
QStringList Leftovers(const QString& Dir) {
  QStringList found;
  for (QDirIterator it(Dir,
                       QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().contains("zelvora", Qt::CaseInsensitive))
      found << path;
  }
  return found;
}

// One session, with or without a window manager, and one fresh prefix for
// the suite's games.
class WindowsPackage : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Build().isEmpty())
        << "ZELVORA_WINDOWS_BUILD must name the Windows build's folder";
    session = std::make_unique<XSession>(GetParam()
                                             ? XSession::WindowManager::kOpenbox
                                             : XSession::WindowManager::kNone);
    QString why;
    ASSERT_TRUE(session->Start(&why)) << "no X session: " << why.toStdString();
    prefix = std::make_unique<WinePrefix>(*session);
    ASSERT_TRUE(prefix->Make(&why)) << why.toStdString();
    ASSERT_TRUE(reader.Loaded()) << "tile sheet not found";
  }
  void TearDown() override {
    game.reset();
    prefix.reset();
    session.reset();
  }

  // Unpacks the zip into C:\Games and starts the game from there.
  void LaunchFromZip() {
    const QString zip = Package("Zelvora-*-win64.zip");
    ASSERT_FALSE(zip.isEmpty()) << "no zip in " << Build().toStdString();
    const QString games = prefix->DriveC() + "/Games";
    QDir().mkpath(games);
    QProcess unzip;
    unzip.start("unzip", {"-q", zip, "-d", games});
    ASSERT_TRUE(unzip.waitForFinished(60000) && unzip.exitCode() == 0)
        << unzip.readAllStandardError().toStdString();
    const QStringList folders =
        QDir(games).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1) << "the zip holds one folder";
    Launch("C:\\Games\\" + folders[0] + "\\zelvora.exe");
  }

  void Launch(const QString& Exe) {
    game = std::make_unique<Game>(*session, "wine", QStringList{Exe});
    QString why;
    ASSERT_TRUE(game->Launch(&why, prefix->Environment())) << why.toStdString();
  }

  QPoint StartGame() {
    EXPECT_TRUE(game->ClickMenuItem(kGame, kStart));
    std::optional<QPoint> o;
    EXPECT_TRUE(WaitUntil([&] {
      o = reader.FindOrigin(game->Screenshot(), game->Geometry().client);
      return o.has_value();
    })) << "no field appeared";
    return o.value_or(QPoint(-1, -1));
  }

  std::vector<QPoint> Piece(QPoint o) {
    return reader.Piece(game->Screenshot(), o);
  }

  // The field's cells exactly as the tile sheet draws them: walls, ceiling
  // and floor, the piece in one of its tiles, every other cell white.
  void ExpectField(const QImage& shot, QPoint o) {
    std::string why;
    EXPECT_TRUE(reader.FreshField(shot, o, &why)) << why;
    // The score text, dark on white at the left of the row above the
    // ceiling, and nothing else in that row.
    int ink = 0, stray = 0;
    for (int y = o.y(); y < o.y() + 16; ++y)
      for (int x = o.x(); x < o.x() + kFieldWidth; ++x)
        (x < o.x() + 80 ? ink : stray) += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(stray, 0);
  }

  std::unique_ptr<XSession> session;
  std::unique_ptr<WinePrefix> prefix;
  std::unique_ptr<Game> game;
  FieldReader reader;
};

std::string Manager(const ::testing::TestParamInfo<bool>& Info) {
  return Info.param ? "WithOpenbox" : "WithoutWindowManager";
}

TEST_P(WindowsPackage, ZipPlaysFromAFreshPrefix) {
  ASSERT_NO_FATAL_FAILURE(LaunchFromZip());
  const QString name = QString::fromStdString(Manager({GetParam(), 0}));
  QRect before;  // the client area, menu bar included, before Start
  {
    SCOPED_TRACE("before Start");
    EXPECT_EQ(session->Run("xdotool", {"getwindowname", game->Window()}),
              "Zelvora");
    before = game->Geometry().client;
    EXPECT_EQ(before.width(), 257);
    Save(game->Screenshot(), "zip-before-start-" + name);
  }
  {
    SCOPED_TRACE("Start from the menu");
    const QPoint o = StartGame();
    ASSERT_GE(o.x(), 0);
    // The client area below the menu bar was 381 high before Start; the
    // image's top edge lies one pixel below the menu bar.
    const int menu = o.y() - 1 - game->Geometry().client.top();
    EXPECT_EQ(before.height() - menu, 381);
    // Stopped, so that the picture holds still while it is read.
    ASSERT_TRUE(game->Pause(QRect(o, QSize(kFieldWidth, kFieldHeight))));
    const QImage shot = game->Screenshot();
    ExpectField(shot, o);
    EXPECT_TRUE(game->Geometry().client.contains(
        QRect(o, QSize(kFieldWidth, kFieldHeight))));

    SCOPED_TRACE("the arrow keys");
    game->Key("Return");
    const std::vector<QPoint> before = Piece(o);
    const int column = FieldReader::Leftmost(before);
    game->Key("Left");
    EXPECT_TRUE(WaitUntil(
        [&] { return FieldReader::Leftmost(Piece(o)) == column - 1; }));
    game->Key("Right");
    game->Key("Right");
    EXPECT_TRUE(WaitUntil(
        [&] { return FieldReader::Leftmost(Piece(o)) == column + 1; }));
    // Up turns every piece but the square; Down then brings the next one.
    bool turned = false;
    for (int tries = 0; tries < 12 && !turned; ++tries) {
      const std::vector<QPoint> shape = Shape(Piece(o));
      game->Key("Up");
      turned = WaitUntil(
          [&] {
            const std::vector<QPoint> now = Shape(Piece(o));
            return !now.empty() && now != shape;
          },
          1500);
      for (int i = 0; !turned && i < 20; ++i) game->Key("Down");
    }
    EXPECT_TRUE(turned) << "Up never turned a piece";
    Save(game->Screenshot(), "zip-mid-play-" + name);
  }
  {
    SCOPED_TRACE("About, closed with Enter");
    ASSERT_TRUE(game->ClickMenuBar(kAbout));
    QString about;
    ASSERT_TRUE(WaitUntil([&] {
      about = session
                  ->Run("xdotool", {"search", "--onlyvisible", "--name",
                                    QString::fromUtf8("^关于")})
                  .section('\n', 0, 0);
      return !about.isEmpty();
    })) << "no About dialog";
    Save(game->Screenshot(), "zip-about-" + name);
    session->Run("xdotool", {"windowactivate", "--sync", about});
    game->Key("Return");
    EXPECT_TRUE(WaitUntil([&] {
      return session
          ->Run("xdotool", {"search", "--onlyvisible", "--name",
                            QString::fromUtf8("^关于")})
          .isEmpty();
    })) << "the About dialog stayed open";
  }
  {
    SCOPED_TRACE("Exit");
    ASSERT_TRUE(game->ClickMenuBar(kExit));
    EXPECT_EQ(game->WaitForExit(30000), 0) << game->Output().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Wine, WindowsPackage, ::testing::Bool(), Manager);

// The installer, silently, for the current user and for all users: the
// shortcut and the Apps & features entry, the installed game, and a silent
// uninstall that leaves nothing behind.
class Installer : public WindowsPackage {};

TEST_P(Installer, InstallsStartsAndUninstallsSilently) {
  const QString setup = Package("Zelvora-*-setup.exe");
  ASSERT_FALSE(setup.isEmpty()) << "no installer in " << Build().toStdString();
  for (const bool allUsers : {false, true}) {
    SCOPED_TRACE(allUsers ? "all users" : "the current user");
    const QString root = allUsers ? "HKLM" : "HKCU";
    QStringList args{setup, "/S"};
    if (allUsers) args << "/AllUsers";
    ASSERT_EQ(prefix->Run(args), 0);

    const QMap<QString, QString> entry =
        prefix->RegistryKey(root + "\\" + kUninstallKey);
    EXPECT_EQ(entry.value("DisplayName"), "Zelvora");
    EXPECT_EQ(entry.value("DisplayVersion"), ZELVORA_VERSION);
    EXPECT_EQ(entry.value("Publisher"), "The Zelvora developers");
    EXPECT_TRUE(entry.value("DisplayIcon").endsWith("zelvora.exe,0"));
    EXPECT_GT(entry.value("EstimatedSize").toUInt(nullptr, 16), 1000u);
    const QString location = entry.value("InstallLocation");
    ASSERT_FALSE(location.isEmpty());
    EXPECT_TRUE(location.contains(allUsers ? "Program Files" : "AppData"))
        << location.toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(prefix->UnixPath(location + "\\zelvora.exe")));
    QStringList links;
    for (QDirIterator it(prefix->DriveC(), {"Zelvora.lnk"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
      links << it.next();
    ASSERT_EQ(links.size(), 1) << links.join(' ').toStdString();
    EXPECT_TRUE(
        links[0].contains(allUsers ? "/ProgramData/" : "/AppData/Roaming/"))
        << links[0].toStdString();

    Launch(location + "\\zelvora.exe");
    const QPoint o = StartGame();
    ASSERT_GE(o.x(), 0);
    Save(game->Screenshot(),
         QString("installed-") + (allUsers ? "all-users-" : "current-user-") +
             QString::fromStdString(Manager({GetParam(), 0})));
    ASSERT_TRUE(game->ClickMenuBar(kExit));
    EXPECT_EQ(game->WaitForExit(30000), 0);
    game.reset();

    QString quiet = entry.value("QuietUninstallString");
    ASSERT_TRUE(quiet.startsWith('"')) << quiet.toStdString();
    const QString exe = quiet.section('"', 1, 1);
    ASSERT_EQ(prefix->Run(QStringList{exe} +
                          quiet.section('"', 2).split(' ', Qt::SkipEmptyParts)),
              0);
    EXPECT_TRUE(prefix->RegistryKey(root + "\\" + kUninstallKey).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(prefix->UnixPath(location)));
    EXPECT_EQ(Leftovers(prefix->DriveC()), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Wine, Installer, ::testing::Values(true), Manager);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
