#include "platform/Page.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Timer.h"

namespace {

emscripten::val WindowSize() {
  const QWidget* main = Application ? Application->MainForm() : nullptr;
  if (!main || !main->isVisible()) return emscripten::val::null();
  const QSize outer = main->frameGeometry().size();
  emscripten::val size = emscripten::val::array();
  size.call<void>("push", outer.width());
  size.call<void>("push", outer.height());
  return size;
}

bool PageHidden() { return TTimer::DisableAll(); }

bool ClockRunning() { return TTimer::AnyEnabled(); }

// Every shown form centred on the screen goes to its new centre.
void FollowScreen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TForm*>(w)) form->FollowScreen();
}

void Follow(QScreen* Screen) {
  QObject::connect(Screen, &QScreen::availableGeometryChanged, qApp,
                   FollowScreen);
  // A new scale changes the screen's size in the toolkit's pixels too.
  QObject::connect(Screen, &QScreen::logicalDotsPerInchChanged, qApp,
                   FollowScreen);
}

// Opens the links the program hands the system (the About dialog's) in a
// new tab that cannot reach back into the game's through window.opener.
class TLinkOpener : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void Open(const QUrl& Url) {
    emscripten::val::global("window").call<emscripten::val>(
        "open", Url.toString(QUrl::FullyEncoded).toStdString(),
        std::string("_blank"), std::string("noopener,noreferrer"));
  }
};

}  // namespace

EMSCRIPTEN_BINDINGS(zelvora_page) {
  emscripten::function("zelvoraWindowSize", &WindowSize);
  emscripten::function("zelvoraPageHidden", &PageHidden);
  emscripten::function("zelvoraClockRunning", &ClockRunning);
}

void ConnectPage() {
  for (QScreen* s : QGuiApplication::screens()) Follow(s);
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, Follow);
  auto* opener = new TLinkOpener(qApp);
  for (const char* scheme : {"http", "https", "mailto"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener,
                                    "Open");
}

#include "Page.moc"
