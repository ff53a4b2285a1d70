// The practice screen as QML over a practice set: the arrow keys page it
// from the moment it shows, and still after a button of its bars was pressed.
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

class PellbrookPageKeysTest : public test::PracticeSessionFixture {};

TEST_F(PellbrookPageKeysTest, ArrowKeysPageFromTheStartAndAfterABarButton) {
  AppBootstrap bootstrap(prefs, eventLoopFrameScheduler(),
                         test::practiceServiceOverrides(client.get(), questionDb, userDb));
  AppRouter* router = bootstrap.router();
  // The route comes first because visibleEntryInfo() is read once below, and the page takes its
  // arguments and its entry id from that value.
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E7%AC%AC%E4%B8%80%E7%AB%A0"));
  ASSERT_EQ(router->visiblePage().page, QStringLiteral("PellbrookPage"));

  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), router);
  engine.rootContext()->setContextProperty(QStringLiteral("testEntry"), router->visibleEntryInfo());
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Window
    import Pellbrook
    Window {
      width: 800; height: 800; visible: true
      PellbrookPage {
        anchors.fill: parent
        arguments: testEntry.arguments
        router: testRouter
        entryId: testEntry.id
      }
    })");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Key handling in QML depends on active focus, which an item gains only in an active window.
  window->requestActivate();

  QQuickItem* pager = nullptr;
  // The search is repeated on each poll because the pager may not exist until the practice set has
  // loaded. Three items mean that all the questions are there.
  ASSERT_TRUE(test::waitUntil([&] {
    pager = test::findQuickItem(window->contentItem(), QStringLiteral("practicePager"));
    return pager && pager->property("itemCount").toInt() == 3;
  }));
  // The page that has settled, as the app bar shows it ("2/3").
  QQuickItem* position = test::findQuickItem(window->contentItem(), QStringLiteral("practicePosition"));
  ASSERT_TRUE(position);
  // Turns the position text into an index from zero: "2/3" gives 2, then 1. Empty text gives -1,
  // which matches no page, so the waits simply go on.
  auto page = [&] { return position->property("text").toString().section(QLatin1Char('/'), 0, 0).toInt() - 1; };
  ASSERT_TRUE(test::waitUntil([&] { return page() == 0; }));

  QTest::keyClick(window, Qt::Key_Right);
  EXPECT_TRUE(test::waitUntil([&] { return page() == 1; })) << "no click needed before the keys work";

  QQuickItem* next = test::findQuickItem(window->contentItem(), QStringLiteral("nextButton"));
  ASSERT_TRUE(next);
  // The click is given in window coordinates, so the middle of the button is mapped from its own
  // space to the scene.
  const QPointF centre = next->mapToScene(QPointF(next->width() / 2, next->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  ASSERT_TRUE(test::waitUntil([&] { return page() == 2; }));

  // The click left the screen on the last page. If the button had taken the focus and kept the
  // arrow keys, the page would stay at 2.
  QTest::keyClick(window, Qt::Key_Left);
  EXPECT_TRUE(test::waitUntil([&] { return page() == 1; })) << "the bar button kept the keys";
}

}  // namespace
}  // namespace pellbrook
