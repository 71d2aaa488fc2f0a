// The About dialog through its real handlers on the offscreen platform:
// components found by name, keys sent through the dialog's window as the
// system would deliver them, pixels read from the dialog's own rendering.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "engine/Udiamonds.h"
#include "platform/URLLabel.h"
#include "platform/qt/Resources.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

const QColor kUnvisited(60, 60, 120);  // $00783C3C
const QColor kVisited(130, 95, 70);    // $00465F82

// Stands in for the system's opener while it lives: records every address
// and answers as told.
class FakeOpener {
 public:
  explicit FakeOpener(bool answer)
      : answer(answer), previous(SetOpenAddress([this](const std::string& a) {
          opened << QString::fromStdString(a);
          return this->answer;
        })) {}
  ~FakeOpener() { SetOpenAddress(previous); }

  bool answer;
  QStringList opened;

 private:
  TOpenAddressFunc previous;
};

// A colour as the components hold it ($00BBGGRR).
TColor AsTColor(const QColor& c) {
  return RGBColor(c.red(), c.green(), c.blue());
}

// The label a link shows as, and the address it opens.
QLabel* Widget(const TRzURLLabel* Link) {
  return qobject_cast<QLabel*>(QtWidget(Link));
}
QString URL(const TRzURLLabel* Link) {
  return QString::fromStdString(Link->URL());
}

int CountPixels(const QImage& image, const QRect& r, const QColor& c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      n += image.pixelColor(x, y) == c;
  return n;
}

// Runs Step inside the modal loop that the caller is about to start.
// QTest's keys at a window run event passes of their own; when one of them
// ends the showing, those passes take the wake-up that QEventLoop::exit()
// sends the modal loop, and under Qt's own event dispatchers (Windows's,
// and Unix's without GLib) the loop then sleeps on until some other event
// comes. Interrupting the dispatcher once Step is over makes the loop look
// at its exit request again; a loop that is still to run goes on.
void InModalLoop(std::function<void()> Step) {
  QTimer::singleShot(0, [Step] {
    Step();
    QCoreApplication::eventDispatcher()->interrupt();
  });
}

class AboutDialog : public ::testing::Test {
 public:
  void SetUp() override { Open(); }

  // A fresh dialog, shown and active, as the About command leaves it.
  void Open() {
    dialog = std::make_unique<TFormAbout>(nullptr);
    Window()->show();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }

  QtForm* Window() const { return QtWindow(dialog.get()); }

  template <class T = QWidget>
  T* Find(const char* name) {
    T* w = Window()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // A link's component, which the dialog owns under its layout name.
  TRzURLLabel* Link(const char* name) {
    auto* l = dynamic_cast<TRzURLLabel*>(dialog->FindComponent(name));
    EXPECT_NE(l, nullptr) << name;
    return l;
  }

  // A key pressed and released while the dialog is the active window.
  void Key(Qt::Key key) { QTest::keyClick(Window()->windowHandle(), key); }

  QImage Shot() {
    return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Shows a fresh dialog modally, as the About command does, and calls
  // During once it is the active window; a dialog still open afterwards is
  // ended with kStillOpen. What ShowModal() returned.
  static constexpr int kStillOpen = 100;
  int RunModal(const std::function<void()>& During) {
    dialog = std::make_unique<TFormAbout>(nullptr);
    InModalLoop([&] {
      Window()->activateWindow();
      if (QTest::qWaitForWindowActive(Window()))
        During();
      else
        ADD_FAILURE() << "the dialog did not become the active window";
      if (dialog->Visible()) dialog->SetModalResult(kStillOpen);
    });
    return dialog->ShowModal();
  }

  FakeOpener opener{true};
  std::unique_ptr<TFormAbout> dialog;
};

TEST_F(AboutDialog, IsAFixedSizeWindowTitledAboutCentredOnTheScreen) {
  QtForm* window = Window();
  EXPECT_EQ(window->windowTitle(), QString("关于"));
  EXPECT_EQ(window->size(), QSize(319, 245));
  EXPECT_EQ(window->minimumSize(), QSize(319, 245));
  EXPECT_EQ(window->maximumSize(), QSize(319, 245));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

  const QRect screen = window->screen()->availableGeometry();
  EXPECT_LE(
      std::abs(window->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(
      std::abs(window->frameGeometry().center().y() - screen.center().y()), 1);

  // Centred again at the next showing, wherever it was moved meanwhile.
  window->hide();
  window->move(screen.topLeft());
  window->show();
  EXPECT_LE(
      std::abs(window->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(
      std::abs(window->frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(AboutDialog, ComponentsComeInTheirOrderAtTheirPlaces) {
  // The client area is the whole window: the dialog has no menu bar.
  QWidget* client = Window()->centralWidget();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->geometry(), Window()->rect());
  QStringList order;
  for (QObject* o : client->children())
    if (o->isWidgetType()) order << o->objectName();
  EXPECT_EQ(order, QStringList({"Label5", "RzURLLabel4", "Label6",
                                "RzURLLabel1", "Image1", "Label1", "Label2",
                                "Button1", "Memo1", "Memo2"}));

  struct Fixed {
    const char* name;
    QRect rect;
  };
  constexpr Fixed kFixed[] = {
      {"Label6", {8, 114, 88, 13}},    {"Image1", {136, 8, 32, 32}},
      {"Button1", {240, 216, 75, 25}}, {"Memo1", {51, 136, 246, 72}},
      {"Memo2", {51, 136, 246, 72}},
  };
  for (const Fixed& c : kFixed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.name)->geometry(), c.rect);
  }

  // Sized to their text: each as wide as its caption in its own font, from
  // its stored left edge (or, right-aligned, to its stored right edge).
  struct Fitted {
    const char* name;
    int left;  // -1: right-aligned, the right edge is at x = 96
    int top;
    int height;  // 0: the height of a line of its font
  };
  constexpr Fitted kFitted[] = {
      {"Label5", -1, 90, 0},         {"RzURLLabel4", 101, 89, 13},
      {"RzURLLabel1", 100, 113, 13}, {"Label1", 72, 50, 0},
      {"Label2", 127, 70, 0},
  };
  for (const Fitted& c : kFitted) {
    SCOPED_TRACE(c.name);
    auto* l = Find<QLabel>(c.name);
    const QRect g = l->geometry();
    EXPECT_EQ(g.width(), l->fontMetrics().horizontalAdvance(l->text()));
    EXPECT_EQ(g.height(), c.height ? c.height : l->fontMetrics().height());
    EXPECT_EQ(g.top(), c.top);
    if (c.left < 0)
      EXPECT_EQ(g.left() + g.width(), 96);
    else
      EXPECT_EQ(g.left(), c.left);
  }
  // Both captions of the left column end at x = 96, right before the links.
  EXPECT_EQ(Find("Label6")->geometry().right() + 1, 96);
  EXPECT_TRUE(Find<QLabel>("Label6")->alignment() & Qt::AlignRight);

  for (QWidget* w :
       client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(client->rect().contains(w->geometry()))
        << "inside the client area";
  }
}

TEST_F(AboutDialog, TextsAreExactlyAsStored) {
  struct Text {
    const char* name;
    const char* text;
  };
  constexpr Text kTexts[] = {
      {"Label5", "主页:"},
      {"Label6", "邮箱:"},
      {"Label1", "Zelvora"},
      {"Label2", "(Ver " ZELVORA_VERSION ")"},
  };
  for (const Text& c : kTexts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find<QLabel>(c.name)->text(), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(Find<QPushButton>("Button1")->text(), QString("关闭"));
  EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->toPlainText(),
            QString("游戏控制：  \n"
                    "    ←、→       左右移动方块\n"
                    "    ↑、空格   方块变形\n"
                    "    ↓               方块下落"));
  EXPECT_EQ(Find<QPlainTextEdit>("Memo2")->toPlainText(),
            QString("Game Control:  \n"
                    "  left, right key     move around the box\n"
                    "  up,Space key   block deformation\n"
                    "  down key          the whereabouts of the box\n"));
  EXPECT_EQ(Find<QPlainTextEdit>("Memo2")->blockCount(), 5)
      << "the last line is empty";
}

TEST_F(AboutDialog, FontsAreTheStoredOnesAtTheirPixelHeights) {
  struct Font {
    const char* name;
    const char* family;
    int pixels;
    bool bold;
    bool underline;
  };
  constexpr Font kFonts[] = {
      {"Label5", "Arial", 12, false, false},
      {"Label6", "Arial", 12, false, false},
      {"Label1", "Arial", 13, true, false},
      {"Label2", "Arial", 12, false, false},
      {"Button1", "Arial", 12, false, false},
      {"Memo1", "Arial", 12, false, false},
      {"RzURLLabel4", "Verdana", 11, false, true},
      {"RzURLLabel1", "Verdana", 11, false, true},
  };
  for (const Font& c : kFonts) {
    SCOPED_TRACE(c.name);
    const QFont f = Find(c.name)->font();
    EXPECT_EQ(f.families().value(0), QString(c.family));
    EXPECT_EQ(f.pixelSize(), c.pixels);
    EXPECT_EQ(QFontInfo(f).pixelSize(), c.pixels) << "the font actually used";
    EXPECT_EQ(f.bold(), c.bold);
    EXPECT_EQ(f.underline(), c.underline);
  }
  EXPECT_EQ(Window()->font().families().value(0), QString("Arial"));
  EXPECT_EQ(Window()->font().pixelSize(), 12);
}

TEST_F(AboutDialog, DrawsTheIconAndTheTitleOnTheButtonFace) {
  const QImage shot = Shot();
  const QColor face = Window()->palette().color(QPalette::Button);
  for (QPoint p :
       {QPoint(2, 2), QPoint(316, 2), QPoint(2, 242), QPoint(200, 230)}) {
    SCOPED_TRACE(p.x() * 1000 + p.y());
    EXPECT_EQ(shot.pixelColor(p), face);
  }

  // The icon pixel for pixel, its transparent parts showing the face.
  QImage icon(32, 32, QImage::Format_RGB32);
  icon.fill(face);
  QPainter(&icon).drawImage(0, 0, ResourceImage("ICON", "MAINICON"));
  EXPECT_EQ(shot.copy(136, 8, 32, 32), icon);

  // The title in the button-text colour; the rest of the texts in the
  // window-text colour.
  auto* title = Find<QLabel>("Label1");
  EXPECT_EQ(title->foregroundRole(), QPalette::ButtonText);
  EXPECT_GT(CountPixels(shot, title->geometry(),
                        title->palette().color(QPalette::ButtonText)),
            20);

  // The key help's flat one-pixel frame: its left and top edges are lines
  // of one colour, with the memo's base colour right inside.
  auto* memo = Find<QPlainTextEdit>("Memo1");
  const QRect m = memo->geometry();
  const QColor frame = shot.pixelColor(m.left(), m.center().y());
  EXPECT_EQ(CountPixels(shot, QRect(m.left(), m.top(), 1, m.height()), frame),
            m.height());
  EXPECT_EQ(CountPixels(shot, QRect(m.left(), m.top(), m.width(), 1), frame),
            m.width());
  EXPECT_LT(frame.lightness(), 80) << "a dark line";
  EXPECT_EQ(shot.pixelColor(m.left() + 1, m.bottom() - 1),
            memo->palette().color(QPalette::Base));
}

TEST_F(AboutDialog, OnlyTheChineseKeyHelpShowsAndItCannotBeEdited) {
  auto* memo1 = Find<QPlainTextEdit>("Memo1");
  auto* memo2 = Find<QPlainTextEdit>("Memo2");
  EXPECT_TRUE(memo1->isVisible());
  EXPECT_FALSE(memo2->isVisible());
  EXPECT_TRUE(memo2->isHidden());
  for (QPlainTextEdit* m : {memo1, memo2}) {
    SCOPED_TRACE(m->objectName().toStdString());
    EXPECT_TRUE(m->isReadOnly());
    EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m->frameShape(), QFrame::Box);
    EXPECT_EQ(m->frameShadow(), QFrame::Plain);
    EXPECT_EQ(m->lineWidth(), 1);
  }
  // Every line fits without scrolling: the text is fully in view.
  EXPECT_EQ(memo1->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(memo1->horizontalScrollBar()->maximum(), 0);

  const QString before = memo1->toPlainText();
  Key(Qt::Key_Tab);
  ASSERT_EQ(Window()->focusWidget(), memo1);
  for (char ch : {'a', 'b', ' '}) QTest::keyClick(Window()->windowHandle(), ch);
  for (Qt::Key k :
       {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Down, Qt::Key_Return})
    Key(k);
  EXPECT_EQ(memo1->toPlainText(), before);
  EXPECT_TRUE(dialog->Visible());
}

TEST_F(AboutDialog, CloseButtonHasTheFocusSoEnterAndSpaceCloseButEscapeNever) {
  struct Case {
    const char* what;
    bool inMemo;  // the key help has the focus instead of the button
    Qt::Key key;
    bool closes;
  };
  constexpr Case kCases[] = {
      {"Return", false, Qt::Key_Return, true},
      {"keypad Enter", false, Qt::Key_Enter, true},
      {"Space", false, Qt::Key_Space, true},
      {"Escape", false, Qt::Key_Escape, false},
      {"Escape in the key help", true, Qt::Key_Escape, false},
      {"Return in the key help", true, Qt::Key_Return, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int result = RunModal([&] {
      EXPECT_EQ(QApplication::focusWidget(), Find("Button1"));
      if (c.inMemo) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Find("Memo1"));
      }
      Key(c.key);
      EXPECT_EQ(dialog->Visible(), !c.closes);
    });
    EXPECT_EQ(result, c.closes ? TForm::mrCancel : kStillOpen);
    EXPECT_FALSE(dialog->Visible());
  }
}

TEST_F(AboutDialog, TabMovesBetweenTheCloseButtonAndTheKeyHelpOnly) {
  QWidget* button = Find("Button1");
  QWidget* memo = Find("Memo1");
  EXPECT_EQ(QApplication::focusWidget(), button);
  const struct {
    Qt::Key key;
    QWidget* next;
  } kSteps[] = {{Qt::Key_Tab, memo},
                {Qt::Key_Tab, button},
                {Qt::Key_Backtab, memo},
                {Qt::Key_Backtab, button}};
  for (const auto& s : kSteps) {
    Key(s.key);
    EXPECT_EQ(QApplication::focusWidget(), s.next);
  }
  for (const char* name : {"RzURLLabel4", "RzURLLabel1", "Label5", "Image1"})
    EXPECT_EQ(Find(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(AboutDialog, CloseButtonAndCloseBoxCloseIt) {
  struct Case {
    const char* what;
    void (*close)(AboutDialog*);
  };
  const Case kCases[] = {
      {"Close button clicked",
       [](AboutDialog* t) {
         QTest::mouseClick(t->Find("Button1"), Qt::LeftButton);
       }},
      {"close box",
       [](AboutDialog* t) { t->Window()->windowHandle()->close(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunModal([&] { c.close(this); }), TForm::mrCancel);
    EXPECT_FALSE(dialog->Visible());
  }
}

TEST_F(AboutDialog, LinksShowTheAddressesAndTargetThem) {
  TRzURLLabel* home = Link("RzURLLabel4");
  TRzURLLabel* mail = Link("RzURLLabel1");
  EXPECT_EQ(Widget(home)->text(), URL(home));
  EXPECT_EQ(URL(mail), "mailto:" + Widget(mail)->text());
  EXPECT_FALSE(Widget(mail)->text().contains("mailto"));

  const QUrl page(URL(home), QUrl::StrictMode);
  const QUrl address(URL(mail), QUrl::StrictMode);
  EXPECT_TRUE(page.isValid());
  EXPECT_EQ(page.scheme(), "https");
  EXPECT_TRUE(address.isValid());
  EXPECT_EQ(address.scheme(), "mailto");
  // Reserved example domain: no real site or mailbox is ever reached.
  EXPECT_TRUE(page.host() == "example.com" ||
              page.host().endsWith(".example.com"));
  EXPECT_TRUE(address.path().endsWith("@example.com"));

  for (TRzURLLabel* l : {home, mail}) {
    SCOPED_TRACE(l->Name());
    EXPECT_EQ(Widget(l)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(Widget(l)->autoFillBackground());
    EXPECT_EQ(Widget(l)->palette().color(QPalette::WindowText), kUnvisited);
    EXPECT_EQ(l->VisitedColor(), AsTColor(kVisited));
    EXPECT_FALSE(l->Visited());
  }
}

// The links' underlines are drawn at full strength, so the link colour in
// use shows as exact pixels all along each label.
TEST_F(AboutDialog, ClickedLinkTurnsBrownOnlyWhenItsTargetOpened) {
  struct Case {
    const char* name;
    const char* other;
    bool opens;
  };
  constexpr Case kCases[] = {
      {"RzURLLabel4", "RzURLLabel1", true},
      {"RzURLLabel4", "RzURLLabel1", false},
      {"RzURLLabel1", "RzURLLabel4", true},
      {"RzURLLabel1", "RzURLLabel4", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.opens ? " opens" : " fails"));
    Open();
    opener.answer = c.opens;
    opener.opened.clear();
    TRzURLLabel* link = Link(c.name);
    TRzURLLabel* other = Link(c.other);

    QTest::mouseClick(Widget(link), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opener.opened, QStringList{URL(link)});
    EXPECT_EQ(link->Visited(), c.opens);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_FALSE(other->Visited());

    const QImage shot = Shot();
    const QColor now = c.opens ? kVisited : kUnvisited;
    const QColor gone = c.opens ? kUnvisited : kVisited;
    EXPECT_GE(CountPixels(shot, Widget(link)->geometry(), now),
              Widget(link)->width() - 2);
    EXPECT_EQ(CountPixels(shot, Widget(link)->geometry(), gone), 0);
    EXPECT_GE(CountPixels(shot, Widget(other)->geometry(), kUnvisited),
              Widget(other)->width() - 2);
  }
}

TEST_F(AboutDialog, OnlyALeftClickOnTheLinkOpensIt) {
  TRzURLLabel* link = Link("RzURLLabel4");
  QLabel* label = Widget(link);
  QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(label, Qt::MiddleButton, {}, QPoint(5, 5));
  // Pressed on the link, released away from it: no click.
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(label, Qt::LeftButton, {},
                      QPoint(5, label->height() + 20));
  EXPECT_TRUE(opener.opened.isEmpty());
  EXPECT_FALSE(link->Visited());
  // Keys never reach a link: it takes no focus.
  Key(Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), label);
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(AboutDialog, NextShowingStartsWithBothLinksUnvisited) {
  for (const char* name : {"RzURLLabel4", "RzURLLabel1"})
    QTest::mouseClick(Find(name), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(opener.opened.size(), 2);
  ASSERT_TRUE(Link("RzURLLabel4")->Visited());
  Key(Qt::Key_Return);
  ASSERT_FALSE(dialog->Visible());

  Open();
  const QImage shot = Shot();
  for (const char* name : {"RzURLLabel4", "RzURLLabel1"}) {
    SCOPED_TRACE(name);
    TRzURLLabel* link = Link(name);
    EXPECT_FALSE(link->Visited());
    EXPECT_GE(CountPixels(shot, Widget(link)->geometry(), kUnvisited),
              Widget(link)->width() - 2);
    EXPECT_EQ(CountPixels(shot, Widget(link)->geometry(), kVisited), 0);
  }
}

// The About command in the main window: the dialog runs modally while the
// game behind it goes on untouched.
class AboutCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TFormMain>(nullptr);
    Window()->show();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }

  QtForm* Window() const { return QtWindow(form.get()); }

  // Chooses About and, while the dialog is open, runs During; then presses
  // Enter on the dialog. Whatever During does, the dialog is closed in the
  // end so that the command returns.
  void About(const std::function<void(TFormAbout*)>& During) {
    QPointer<QtForm> shown;
    bool sawdialog = false;
    InModalLoop([&] {
      shown = QtWindow(FormAbout);
      sawdialog = FormAbout != nullptr;
      if (!FormAbout) return;
      // A window manager makes a new dialog the active window; the
      // offscreen platform leaves that to the program.
      QtWindow(FormAbout)->activateWindow();
      if (QTest::qWaitFor([] { return QtWindow(FormAbout)->isActiveWindow(); }))
        During(FormAbout);
      if (FormAbout && FormAbout->Visible())
        QTest::keyClick(QtWindow(FormAbout)->windowHandle(), Qt::Key_Return);
      if (FormAbout && FormAbout->Visible()) {
        ADD_FAILURE() << "Enter did not close the dialog";
        FormAbout->Close();
      }
    });
    form->N9Click(nullptr);
    ASSERT_TRUE(sawdialog) << "no dialog in FormAbout while it was shown";
    EXPECT_EQ(FormAbout, nullptr);
    EXPECT_TRUE(shown.isNull()) << "the dialog is freed when it closes";
  }

  // Keys pressed at the dialog, and keys aimed at the main window as a
  // window system would send them to it. The arrows move the dialog's focus
  // (Left from the Close button to the key help, where the others move the
  // caret); Tab brings it back to the Close button.
  void PressGameKeys(TFormAbout* dialog) {
    for (Qt::Key k :
         {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab})
      QTest::keyClick(QtWindow(dialog)->windowHandle(), k);
    EXPECT_EQ(QApplication::focusWidget(),
              QtWindow(dialog)->findChild<QWidget*>("Button1"));
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Return})
      QTest::keyClick(Window()->windowHandle(), k);
  }

  FakeOpener opener{true};
  std::unique_ptr<TFormMain> form;
};

TEST_F(AboutCommand, ShowsTheDialogModallyOwnedByTheMainWindow) {
  bool checked = false;
  About([&](TFormAbout* d) {
    EXPECT_EQ(QtWindow(d)->parentWidget(), Window());
    EXPECT_TRUE(QtWindow(d)->isModal());
    EXPECT_TRUE(d->Visible());
    EXPECT_EQ(QApplication::activeModalWidget(), QtWindow(d));
    EXPECT_EQ(QApplication::focusWidget(),
              QtWindow(d)->findChild<QWidget*>("Button1"));
    checked = true;
  });
  EXPECT_TRUE(checked);
  // A second showing is a new dialog, again with the focus on Close.
  checked = false;
  About([&](TFormAbout* d) {
    EXPECT_EQ(QApplication::focusWidget(),
              QtWindow(d)->findChild<QWidget*>("Button1"));
    checked = true;
  });
  EXPECT_TRUE(checked);
}

TEST_F(AboutCommand, RunningGameGoesOnBehindTheDialogAndNoKeyReachesIt) {
  form->gamestart();
  ASSERT_TRUE(form->started);
  TDispGroup* board = DispGroup;
  board->setinterval(20);
  // The route the keys take below does reach the board while no dialog is
  // open.
  const int x = board->diamond->x;
  QTest::keyClick(Window()->windowHandle(), Qt::Key_Left);
  ASSERT_EQ(board->diamond->x, x - 1);
  const TDiamonds before = *board->diamond;

  About([&](TFormAbout* d) {
    PressGameKeys(d);
    // Two ticks later the same piece has fallen two rows, neither shifted
    // nor turned.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return board->diamond->y >= before.y + 2; }));
    EXPECT_EQ(board->diamond->x, before.x);
    EXPECT_EQ(board->diamond->cells, before.cells);
    EXPECT_TRUE(board->getrunning())
        << "Enter at the main window paused the game";
    EXPECT_TRUE(d->Visible());
  });

  EXPECT_EQ(DispGroup, board);
  EXPECT_TRUE(board->getrunning())
      << "the Enter that closed the dialog reached the game";
  EXPECT_EQ(board->getinterval(), 20u);
  const int y = board->diamond->y;
  EXPECT_TRUE(QTest::qWaitFor([&] { return board->diamond->y != y; }))
      << "the game goes on";
}

// The About command with no game, with a paused game and with a lost one:
// a fresh main window for each.
enum class GameState { kNoGame, kPaused, kLost };

class AboutCommandIn : public AboutCommand,
                       public ::testing::WithParamInterface<GameState> {};

TEST_P(AboutCommandIn, ChangesNothingOfTheGame) {
  const GameState state = GetParam();
  if (state != GameState::kNoGame) {
    form->gamestart();
    ASSERT_NE(DispGroup, nullptr);
    form->N14Click(nullptr);  // grid on: a setting of its own to keep
    form->N11Click(nullptr);  // 400 ms
  }
  if (state == GameState::kPaused) form->N21Click(nullptr);
  if (state == GameState::kLost) {
    // Heap up to the ceiling: the next piece appears on it.
    for (int r = DispGroup->top; r < DispGroup->bottom; ++r)
      for (int col = DispGroup->left; col < DispGroup->right; ++col)
        DispGroup->board[r][col] = 1;
    DispGroup->newdiamond();
  }
  TDispGroup* board = DispGroup;
  ASSERT_FALSE(board && board->getrunning());
  const QSize size = Window()->size();
  const TPixels field = board ? board->canvas->Snapshot() : TPixels();
  const TDiamonds piece = board ? *board->diamond : TDiamonds(0, 0, 0, 1);

  About([&](TFormAbout* d) { PressGameKeys(d); });

  EXPECT_EQ(DispGroup, board);
  EXPECT_EQ(form->started, board != nullptr);
  EXPECT_EQ(Window()->size(), size);
  if (!board) return;
  EXPECT_FALSE(board->getrunning());
  EXPECT_TRUE(board->showgrid);
  EXPECT_EQ(board->getinterval(), 400u);
  EXPECT_EQ(board->diamond->x, piece.x);
  EXPECT_EQ(board->diamond->y, piece.y);
  EXPECT_EQ(board->diamond->cells, piece.cells);
  EXPECT_TRUE(board->canvas->Snapshot() == field) << "the field changed";
}

INSTANTIATE_TEST_SUITE_P(States, AboutCommandIn,
                         ::testing::Values(GameState::kNoGame,
                                           GameState::kPaused,
                                           GameState::kLost),
                         [](const ::testing::TestParamInfo<GameState>& Info) {
                           switch (Info.param) {
                             case GameState::kNoGame:
                               return "NoGame";
                             case GameState::kPaused:
                               return "Paused";
                             case GameState::kLost:
                               return "Lost";
                           }
                           return "";
                         });

}  // namespace
