/*
 * Checks paging between practice questions at two levels. PagerStateTest drives the state object
 * directly with hand-drawn frames, so it can fix exactly when a page change counts as settled.
 * PagerViewTest loads the real QML pager in a window and sends it keys and jumps. In both, the
 * visible page moves first, and the owner hears of it only once scrolling has ended or a frame has
 * passed; the owner then writes the current index back.
 */
#include "ui/pages/practice/practice_question_pager.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/manual_frames.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Takes the first argument of each recorded signal, here the page index, in the order of emission.
QList<int> ints(const QSignalSpy& spy) {
  QList<int> out;
  for (const auto& args : spy) out << args.at(0).toInt();
  return out;
}

// Drives the pager state without a window. The frame scheduler is replaced by ManualFrames, so a
// deferred check runs only when a test calls drawFrame. Five items give the valid pages 0 to 4,
// and the owner's page starts at 0.
class PagerStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.setController(&controller);
    state.setFrameScheduler(frames.scheduler());
    state.setItemCount(5);
  }
  PracticePageController controller;
  PracticeQuestionPagerState state;
  test::ManualFrames frames;
  // The spies connect to state as they are constructed, so they must stay declared after it.
  QSignalSpy settled{&state, &PracticeQuestionPagerState::pageSettled};
  QSignalSpy navigate{&state, &PracticeQuestionPagerState::navigateRequested};
};

TEST_F(PagerStateTest, AnAnimationAcrossPagesReportsOnlyTheFinalPage) {
  controller.setScrolling(true);
  for (int page : {1, 2, 3}) state.visiblePageChanged(page);
  EXPECT_EQ(state.visibleIndex(), 3) << "the kept-alive window moves at once";
  frames.drawFrame();
  EXPECT_TRUE(settled.isEmpty()) << "still scrolling: the scroll end reports";
  controller.setScrolling(false);
  state.scrollEnded();
  EXPECT_EQ(ints(settled), QList<int>{3});
  // The first report cleared the waiting page, so neither a second scroll end nor a later frame
  // repeats it.
  state.scrollEnded();
  frames.drawFrame();
  EXPECT_EQ(ints(settled), QList<int>{3}) << "reported once";
}

TEST_F(PagerStateTest, AJumpSettlesAfterTheNextFrameAndOneCheckWaitsPerFrame) {
  // The controller is not scrolling here, so no scroll end will come and the report waits for a
  // frame instead. The second change reuses the check already queued, which reads the page when it
  // runs: 2, not 4.
  state.visiblePageChanged(4);
  state.visiblePageChanged(2);
  EXPECT_EQ(frames.pending.size(), 1u);
  frames.drawFrame();
  EXPECT_EQ(ints(settled), QList<int>{2});
}

TEST_F(PagerStateTest, ADragBackOntoTheOwnersPageReportsNothing) {
  controller.setScrolling(true);
  state.visiblePageChanged(1);
  // Page 0 is still the owner's current page, so coming back to it leaves nothing to report.
  state.visiblePageChanged(0);
  controller.setScrolling(false);
  state.scrollEnded();
  frames.drawFrame();
  EXPECT_TRUE(settled.isEmpty());
  EXPECT_EQ(state.visibleIndex(), 0);
}

TEST_F(PagerStateTest, OwnerUpdatesMoveTheVisiblePageAndClearAPageItAlreadyHas) {
  controller.setScrolling(true);
  state.visiblePageChanged(2);
  state.setCurrentIndex(2);  // the owner took page 2 before the report
  controller.setScrolling(false);
  state.scrollEnded();
  EXPECT_TRUE(settled.isEmpty());

  state.setCurrentIndex(9);
  EXPECT_EQ(state.visibleIndex(), 4) << "bounded to the pages";
  // This leaves page 3 waiting to be reported. Emptying the list must drop it, or a page that no
  // longer exists could be reported later. With no items, any index is bounded to 0.
  state.visiblePageChanged(3);
  state.setItemCount(0);
  EXPECT_EQ(state.visibleIndex(), 0);
  EXPECT_EQ(state.pendingPage(), std::nullopt);
  EXPECT_EQ(state.boundedIndex(3), 0);
}

TEST_F(PagerStateTest, ArrowKeys) {
  struct Case {
    const char* name;
    int visible;
    int key;
    bool locked;
    bool editing;
    // The page the key should request. With nullopt, handleKey must return false and emit nothing,
    // so the key is not taken as a page turn.
    std::optional<int> asked;
  };
  const Case cases[] = {
      {"right", 2, Qt::Key_Right, false, false, 3},
      {"left", 2, Qt::Key_Left, false, false, 1},
      {"right on the last page", 4, Qt::Key_Right, false, false, std::nullopt},
      {"left on the first page", 0, Qt::Key_Left, false, false, std::nullopt},
      {"covered by an overlay", 2, Qt::Key_Right, true, false, std::nullopt},
      {"typing in a text field", 2, Qt::Key_Left, false, true, std::nullopt},
      {"another key", 2, Qt::Key_Down, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    navigate.clear();
    state.setCurrentIndex(c.visible);
    state.setInteractionLocked(c.locked);
    ASSERT_EQ(state.visibleIndex(), c.visible) << c.name;
    EXPECT_EQ(state.handleKey(c.key, c.editing), c.asked.has_value()) << c.name;
    EXPECT_EQ(ints(navigate), c.asked ? QList<int>{*c.asked} : QList<int>{}) << c.name;
  }
}

// The QML pager in an offscreen window: keys, focus, the controller, kept pages.
class PagerViewTest : public ::testing::Test {
 protected:
  // The inline scene plays the owner: it logs each settled page and writes it back to
  // currentIndex, and it logs each requested page and animates there. Without that write-back the
  // pager's current index would not follow the settled page. Key events need an exposed window and
  // an item with focus, so both are arranged before a test begins.
  void SetUp() override {
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Pellbrook
      Window {
          width: 400; height: 300; visible: true
          property alias pager: pager
          property alias controller: controller
          property var settled: []
          property var asked: []
          PracticePageController { id: controller }
          PracticeQuestionPager {
              id: pager
              anchors.fill: parent
              controller: controller
              model: 6
              currentIndex: 0
              onPageChanged: (index) => { settled.push(index); currentIndex = index }
              onNavigateRequest: (index) => { asked.push(index); controller.animateToPage(index) }
              pageDelegate: Item {
                  property int row
                  TextField { objectName: "field-" + row; width: 200 }
              }
          }
      }
    )", QUrl(QStringLiteral("qrc:/test/PagerScene.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pager = window->property("pager").value<QQuickItem*>();
    controller = window->property("controller").value<PracticePageController*>();
    pager->forceActiveFocus();
  }
  QList<int> list(const char* name) const {
    QList<int> out;
    for (const QVariant& v : window->property(name).toList()) out << v.toInt();
    return out;
  }
  int current() const { return pager->property("currentIndex").toInt(); }
  QQuickItem* find(const QString& name) const { return test::findQuickItem(window->contentItem(), name); }

  // Members are destroyed in reverse order, so the window and its QML objects go before the engine
  // they depend on. The two raw pointers below refer to objects inside that window and are not
  // owned here.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* pager = nullptr;
  PracticePageController* controller = nullptr;
};

TEST_F(PagerViewTest, ArrowKeysPageAndTheSettledPageIsReportedOnce) {
  QTest::keyPress(window.get(), Qt::Key_Right);
  // The page turn is animated, so the index changes only after the scroll settles and the scene
  // handler stores it.
  ASSERT_TRUE(test::waitUntil([&] { return current() == 1; }));
  EXPECT_EQ(list("asked"), QList<int>{1});
  EXPECT_EQ(list("settled"), QList<int>{1});

  // A held key repeats: each repeat asks for the page after the visible one.
  QTest::keyPress(window.get(), Qt::Key_Right, Qt::NoModifier, -1);
  // QTest::keyPress cannot set the auto-repeat flag, so the event is built by hand. sendEvent
  // delivers it synchronously, so the request is logged before the next line checks it.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), /*autorep=*/true);
  QCoreApplication::sendEvent(window.get(), &repeat);
  EXPECT_EQ(list("asked"), (QList<int>{1, 2, 3}));
  ASSERT_TRUE(test::waitUntil([&] { return current() == 3; }));
  // Only the last report is checked, because page 2 may or may not settle on the way to 3.
  EXPECT_EQ(list("settled").last(), 3);
}

TEST_F(PagerViewTest, AJumpReportsOnlyTheFinalPageAndKeepsOnlyNeighboursBuilt) {
  // With six rows, page 4 has the neighbours 3 and 5, which must exist as items while page 0 has
  // been dropped.
  controller->jumpToPage(4);
  ASSERT_TRUE(test::waitUntil([&] { return current() == 4; }));
  EXPECT_EQ(list("settled"), QList<int>{4});
  EXPECT_EQ(pager->property("visibleIndex").toInt(), 4);
  EXPECT_TRUE(find(QStringLiteral("practice-page-3")));
  EXPECT_TRUE(find(QStringLiteral("practice-page-5")));
  EXPECT_FALSE(find(QStringLiteral("practice-page-0"))) << "far pages are not kept";
  EXPECT_TRUE(find(QStringLiteral("practice-page-4"))->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("practice-page-3"))->isEnabled()) << "only the visible page takes input";
}

TEST_F(PagerViewTest, NoPagingWhileTypingOrCovered) {
  QQuickItem* field = find(QStringLiteral("field-0"));
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  EXPECT_TRUE(PracticeQuestionPagerState::isEditingText(window->activeFocusItem()));
  // On page 0 a Left key would request nothing anyway, so Right is the key that shows typing
  // blocks paging.
  QTest::keyPress(window.get(), Qt::Key_Right);
  QTest::keyPress(window.get(), Qt::Key_Left);
  EXPECT_TRUE(list("asked").isEmpty());

  // As the pager takes the keys back from a field (Esc, a tap beside it).
  QMetaObject::invokeMethod(pager, "takeKeys");
  EXPECT_FALSE(PracticeQuestionPagerState::isEditingText(window->activeFocusItem()));
  // The field has given up focus by now, so the lock alone must explain why the key is ignored.
  pager->setProperty("interactionLocked", true);
  QTest::keyPress(window.get(), Qt::Key_Right);
  EXPECT_TRUE(list("asked").isEmpty());
  EXPECT_FALSE(find(QStringLiteral("practice-page-0"))->isEnabled());
  EXPECT_FALSE(pager->property("listView").value<QQuickItem*>()->property("interactive").toBool());

  pager->setProperty("interactionLocked", false);
  pager->setProperty("swipeEnabled", false);
  EXPECT_FALSE(pager->property("listView").value<QQuickItem*>()->property("interactive").toBool())
      << "no drag paging";
  QTest::keyPress(window.get(), Qt::Key_Right);
  // The list holds a single entry because none of the earlier key presses in this test got
  // through.
  EXPECT_EQ(list("asked"), QList<int>{1}) << "but the keys still page";
}

}  // namespace
}  // namespace pellbrook
