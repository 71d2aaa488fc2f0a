#include "platform/Page.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "platform/qt/Widgets.h"

namespace {

emscripten::val WindowSize() {
  const QWidget* main =
      Application ? QtWindow(Application->MainForm()) : nullptr;
  if (!main || !main->isVisible()) return emscripten::val::null();
  const QSize outer = main->frameGeometry().size();
  emscripten::val size = emscripten::val::array();
  size.call<void>("push", outer.width());
  size.call<void>("push", outer.height());
  return size;
}

bool PageHidden() { return TTimer::DisableAll(); }

bool ClockRunning() { return TTimer::AnyEnabled(); }

// After the page has changed the screen's size (and with it, on a touch
// screen, the pixel ratio the toolkit draws at): once the toolkit has
// taken the change in, every shown form centred on the screen goes to its
// new centre, and every window is drawn afresh.
void FollowScreen() {
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (TForm* form = FormOf(w)) form->FollowScreen();
    if (w->isVisible()) w->update();
  }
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
  emscripten::function("zelvoraFollowScreen", &FollowScreen);
}

void ConnectPage() {
  auto* opener = new TLinkOpener(qApp);
  for (const char* scheme : {"http", "https", "mailto"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener,
                                    "Open");
}

#include "Page.moc"
