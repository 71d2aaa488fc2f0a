// Forms: where they show, their modal showing and its end, their release,
// their outer size; and the keys as the forms hand them on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Menus.h"
#include "platform/qt/Keys.h"
#include "platform/qt/Widgets.h"

namespace {

// Centred each time the program shows it, frame and all, wherever it was
// moved meanwhile; a secondary form on its owner's screen. A form larger
// than the screen's usable area keeps its top left corner in it.
TEST(Form, CentredFormIsCentredOnTheUsableAreaAtEveryShowing) {
  struct Case {
    const char* what;
    bool owned;
    int clientHeight;
  };
  constexpr Case kCases[] = {{"own window", false, 200},
                             {"secondary window", true, 200},
                             {"taller than the screen", false, 5000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TForm owner(nullptr);
    TForm form(c.owned ? &owner : nullptr);
    QtForm* window = QtWindow(&form);
    EXPECT_EQ(window->windowType(), c.owned ? Qt::Dialog : Qt::Window);
    form.SetPosition(TForm::poScreenCenter);
    form.SetClientWidth(300);
    form.SetClientHeight(c.clientHeight);
    for (int showing = 0; showing < 2; ++showing) {
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      const QRect area = window->screen()->availableGeometry();
      const QRect outer = window->frameGeometry();
      if (outer.height() <= area.height()) {
        EXPECT_TRUE(area.contains(outer));
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1);
      } else {
        EXPECT_EQ(outer.top(), area.top());
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
      }
      window->hide();
      window->move(area.topLeft() + QPoint(7, 9));
    }
  }
}

// FollowScreen() puts a shown form placed at the screen's centre there
// again (after its screen changed size under it); a form placed where its
// layout says, or one not shown, stays where it is.
TEST(Form, FollowScreenCentresAgainOnlyAShownCentredForm) {
  struct Case {
    const char* what;
    TForm::TPosition position;
    bool shown;
    bool centred;
  };
  constexpr Case kCases[] = {
      {"centred and shown", TForm::poScreenCenter, true, true},
      {"placed by its layout", TForm::poDesigned, true, false},
      {"centred but hidden", TForm::poScreenCenter, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TForm form(nullptr);
    QtForm* window = QtWindow(&form);
    form.SetPosition(c.position);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (!c.shown) window->hide();
    const QRect area = window->screen()->availableGeometry();
    const QPoint moved = area.topLeft() + QPoint(7, 9);
    window->move(moved);
    form.FollowScreen();
    const QRect outer = window->frameGeometry();
    if (c.centred) {
      EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
      EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1);
    } else {
      EXPECT_EQ(window->pos(), moved);
    }
  }
}

// The ways a modal showing ends, and the result each gives.
struct Ending {
  const char* what;
  void (*end)(TForm*);
  int result;
};
const Ending kEndings[] = {
    {"Close", [](TForm* f) { f->Close(); }, TForm::mrCancel},
    {"close box", [](TForm* f) { QtWindow(f)->windowHandle()->close(); },
     TForm::mrCancel},
    {"hidden", [](TForm* f) { QtWindow(f)->hide(); }, TForm::mrCancel},
    {"result set", [](TForm* f) { f->SetModalResult(TForm::mrOk); },
     TForm::mrOk},
};

// ShowModal() runs the event loop until the form is closed, hidden or given
// a result; meanwhile it is the modal window and other events go on.
TEST(Form, ShowModalRunsUntilClosedOrGivenAResult) {
  for (const Ending& c : kEndings) {
    SCOPED_TRACE(c.what);
    TForm form(nullptr);
    bool modal = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    QTimer::singleShot(0, [&] {
      modal = QApplication::activeModalWidget() == QtWindow(&form);
      // Events go on while the form is shown.
      if (QTest::qWaitFor([&] { return ticks >= 3; })) c.end(&form);
      if (form.Visible()) {
        ADD_FAILURE() << "still open";
        form.SetModalResult(99);
      }
    });
    EXPECT_EQ(form.ShowModal(), c.result);
    EXPECT_EQ(form.ModalResult(), c.result);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(QtWindow(&form)->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A form freed while its modal showing runs ends the showing:
// ShowModal() returns mrCancel, and the modality is gone with the form.
TEST(Form, FreedWhileItsModalShowingRunsEndsIt) {
  TForm* form = new TForm(nullptr);
  QPointer<QtForm> window = QtWindow(form);
  QTimer::singleShot(0, [&] { delete form; });
  EXPECT_EQ(form->ShowModal(), TForm::mrCancel);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Release() frees a form at once when no modal showing of it runs: one
// never shown, and one whose ShowModal() has returned.
TEST(Form, ReleaseFreesAtOnceWhenNoModalShowingRuns) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "after ShowModal()" : "never shown");
    TForm* form = new TForm(nullptr);
    QPointer<QtForm> window = QtWindow(form);
    if (shown) {
      QTimer::singleShot(0, [&] { form->Close(); });
      EXPECT_EQ(form->ShowModal(), TForm::mrCancel);
      ASSERT_FALSE(window.isNull()) << "freed without Release()";
    }
    form->Release();
    EXPECT_TRUE(window.isNull());
  }
}

// Release() asked while the modal showing runs (as in a browser, where
// ShowModal() returns before the form closes): the form stays, shown and
// modal, through the events that follow, and is freed once the showing
// ends, which ends with its own result.
TEST(Form, ReleaseDuringAModalShowingFreesTheFormOnceItEnds) {
  for (const Ending& c : kEndings) {
    SCOPED_TRACE(c.what);
    TForm* form = new TForm(nullptr);
    QPointer<QtForm> window = QtWindow(form);
    bool stayed = false;
    QTimer::singleShot(0, [&] {
      form->Release();
      // Whatever waits for the event loop, deferred deletions included.
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      stayed = window && window->isVisible() &&
               QApplication::activeModalWidget() == window;
      if (window) c.end(form);
    });
    const int result = form->ShowModal();
    EXPECT_TRUE(stayed) << "freed or hidden while the showing ran";
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }))
        << "not freed once the showing ended";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(Form, OuterSizeLaysOutTheChildrenBeforeReturning) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "shown" : "hidden");
    TForm form(nullptr);
    QtForm* window = QtWindow(&form);
    form.SetBorderStyle(TForm::bsSingle);
    auto* menu = new TMainMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("x");
    menu->Add(item);
    // Fills the client area, as the main form's panel does.
    auto* child = new TPanel(&form);
    child->SetAlign(alClient);
    form.SetClientWidth(100);
    form.SetClientHeight(80);
    if (visible) {
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    const QMargins frame(
        window->geometry().left() - window->frameGeometry().left(),
        window->geometry().top() - window->frameGeometry().top(),
        window->frameGeometry().right() - window->geometry().right(),
        window->frameGeometry().bottom() - window->geometry().bottom());
    form.SetWidth(300);
    form.SetHeight(250);
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 250);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(child->Width(), 300 - frame.left() - frame.right());
    EXPECT_EQ(child->Height(), 250 - frame.top() - frame.bottom() -
                                   QtMenuBar(menu)->sizeHint().height());
    EXPECT_EQ(form.ClientHeight(), child->Height());
  }
}

TEST(Keys, ToolkitKeysMapToVirtualKeyCodes) {
  struct Case {
    int key;
    bool keypad;
    std::uint16_t code;
  };
  constexpr Case cases[] = {
      {Qt::Key_Return, false, 13}, {Qt::Key_Enter, true, 13},
      {Qt::Key_Space, false, 32},  {Qt::Key_Left, false, 37},
      {Qt::Key_Up, false, 38},     {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},   {Qt::Key_A, false, 65},
      {Qt::Key_Z, false, 90},      {Qt::Key_0, false, 48},
      {Qt::Key_7, true, 103},      {Qt::Key_F1, false, 112},
      {Qt::Key_F12, false, 123},   {Qt::Key_Escape, false, 27},
      {Qt::Key_Tab, false, 9},     {Qt::Key_Delete, false, 46},
      {Qt::Key_Left, true, 37},    {Qt::Key_VolumeUp, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(VirtualKey(k.key, k.keypad), k.code);
  }
  EXPECT_EQ(ShiftState(Qt::ShiftModifier | Qt::ControlModifier),
            TShiftState(ssShift | ssCtrl));
  EXPECT_EQ(ShiftState(Qt::AltModifier | Qt::KeypadModifier),
            TShiftState(ssAlt));
}

}  // namespace
