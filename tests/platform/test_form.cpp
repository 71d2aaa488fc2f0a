// Forms: where they show, their modal showing and its end, their release,
// their outer size; and the keys as the forms hand them on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Form.h"
#include "platform/Keys.h"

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
    TForm owner;
    TForm form(c.owned ? &owner : nullptr);
    EXPECT_EQ(form.windowType(), c.owned ? Qt::Dialog : Qt::Window);
    form.SetPosition(TForm::poScreenCenter);
    form.SetClientWidth(300);
    form.SetClientHeight(c.clientHeight);
    for (int showing = 0; showing < 2; ++showing) {
      form.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
      const QRect area = form.screen()->availableGeometry();
      const QRect outer = form.frameGeometry();
      if (outer.height() <= area.height()) {
        EXPECT_TRUE(area.contains(outer));
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1);
      } else {
        EXPECT_EQ(outer.top(), area.top());
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
      }
      form.hide();
      form.move(area.topLeft() + QPoint(7, 9));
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
    TForm form;
    form.SetPosition(c.position);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    if (!c.shown) form.hide();
    const QRect area = form.screen()->availableGeometry();
    const QPoint moved = area.topLeft() + QPoint(7, 9);
    form.move(moved);
    form.FollowScreen();
    const QRect outer = form.frameGeometry();
    if (c.centred) {
      EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1);
      EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1);
    } else {
      EXPECT_EQ(form.pos(), moved);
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
    {"close box", [](TForm* f) { f->windowHandle()->close(); },
     TForm::mrCancel},
    {"hidden", [](TForm* f) { f->hide(); }, TForm::mrCancel},
    {"result set", [](TForm* f) { f->SetModalResult(TForm::mrOk); },
     TForm::mrOk},
};

// ShowModal() runs the event loop until the form is closed, hidden or given
// a result; meanwhile it is the modal window and other events go on.
TEST(Form, ShowModalRunsUntilClosedOrGivenAResult) {
  for (const Ending& c : kEndings) {
    SCOPED_TRACE(c.what);
    TForm form;
    bool modal = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    QTimer::singleShot(0, [&] {
      modal = QApplication::activeModalWidget() == &form;
      // Events go on while the form is shown.
      if (QTest::qWaitFor([&] { return ticks >= 3; })) c.end(&form);
      if (form.isVisible()) {
        ADD_FAILURE() << "still open";
        form.SetModalResult(99);
      }
    });
    EXPECT_EQ(form.ShowModal(), c.result);
    EXPECT_EQ(form.ModalResult(), c.result);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A form freed while its modal showing runs ends the showing:
// ShowModal() returns mrCancel, and the modality is gone with the form.
TEST(Form, FreedWhileItsModalShowingRunsEndsIt) {
  QPointer<TForm> form = new TForm;
  QTimer::singleShot(0, [&] { delete form; });
  EXPECT_EQ(form->ShowModal(), TForm::mrCancel);
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Release() frees a form at once when no modal showing of it runs: one
// never shown, and one whose ShowModal() has returned.
TEST(Form, ReleaseFreesAtOnceWhenNoModalShowingRuns) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "after ShowModal()" : "never shown");
    QPointer<TForm> form = new TForm;
    if (shown) {
      QTimer::singleShot(0, [&] { form->Close(); });
      EXPECT_EQ(form->ShowModal(), TForm::mrCancel);
      ASSERT_FALSE(form.isNull()) << "freed without Release()";
    }
    form->Release();
    EXPECT_TRUE(form.isNull());
  }
}

// Release() asked while the modal showing runs (as in a browser, where
// ShowModal() returns before the form closes): the form stays, shown and
// modal, through the events that follow, and is freed once the showing
// ends, which ends with its own result.
TEST(Form, ReleaseDuringAModalShowingFreesTheFormOnceItEnds) {
  for (const Ending& c : kEndings) {
    SCOPED_TRACE(c.what);
    QPointer<TForm> form = new TForm;
    bool stayed = false;
    QTimer::singleShot(0, [&] {
      form->Release();
      // Whatever waits for the event loop, deferred deletions included.
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      stayed = form && form->isVisible() &&
               QApplication::activeModalWidget() == form;
      if (form) c.end(form);
    });
    const int result = form->ShowModal();
    EXPECT_TRUE(stayed) << "freed or hidden while the showing ran";
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }))
        << "not freed once the showing ended";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(Form, OuterSizeLaysOutTheChildrenBeforeReturning) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "shown" : "hidden");
    TForm form;
    form.SetBorderStyle(TForm::bsSingle);
    auto* menu = form.menuBar();
    menu->addAction("x");
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    child->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(child);
    form.setCentralWidget(central);
    form.SetClientWidth(100);
    form.SetClientHeight(80);
    if (visible) {
      form.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    const QMargins frame(
        form.geometry().left() - form.frameGeometry().left(),
        form.geometry().top() - form.frameGeometry().top(),
        form.frameGeometry().right() - form.geometry().right(),
        form.frameGeometry().bottom() - form.geometry().bottom());
    form.SetWidth(300);
    form.SetHeight(250);
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 250);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(child->width(), 300 - frame.left() - frame.right());
    EXPECT_EQ(child->height(),
              250 - frame.top() - frame.bottom() - menu->sizeHint().height());
    EXPECT_EQ(form.ClientHeight(), child->height());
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
