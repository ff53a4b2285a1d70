// The practice road by keyboard alone, as the app shows it at 900 × 600
// against the dev server: Tab reaches the chapter entry on the home tab, Enter
// opens the current subject's chapters; Tab and Enter open a chapter and start
// an attempt; the right arrow key pages to the next question; Tab and Enter
// answer it, and its result scrolls into view; Tab to the app bar's back arrow
// and Enter leave the screen. The "me" tab's reset dialog, the settings menu,
// the about page and the licences, the same way. Every control the walk stops
// at shows the focus ring.
#include <QQmlEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_controller.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/dev_server_app_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"
#include "ui/pages/must_study/must_study_session_page_model.h"
#include "ui/pages/profile/profile_page_model.h"

namespace pellbrook {
namespace {

class KeyboardWalkTest : public test::DevServerAppTest {
 protected:
  void SetUp() override {
    flatChapterSubjects = {QStringLiteral("sub-wg")};
    DevServerAppTest::SetUp();
    signInGuest("keyboard-walk");
    auto overrides = appOverrides();
    ApiClient* c = client.get();
    overrides.push_back(
        mustStudyApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MustStudyApiService>(*c); }));
    bootstrap = std::make_unique<AppBootstrap>(prefs, eventLoopFrameScheduler(), std::move(overrides));
  }

  void TearDown() override {
    window.reset();
    engine.reset();
    scope.reset();
    bootstrap.reset();
    DevServerAppTest::TearDown();
  }

  QQuickItem* focused() const { return window->activeFocusItem(); }
  QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

  // Presses `key` until the keyboard focus is on an item `accept` takes (at
  // most a full round of the window's controls).
  bool tabTo(const std::function<bool(QQuickItem*)>& accept, Qt::Key key = Qt::Key_Tab,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    visited.clear();
    for (int i = 0; i < 80; ++i) {
      QTest::keyClick(window.get(), key, modifiers);
      QCoreApplication::processEvents();
      if (focused() && accept(focused())) return true;
      visited << (focused() ? QString::fromLatin1(focused()->metaObject()->className()) + QLatin1Char(':') +
                                  focused()->objectName()
                            : QStringLiteral("none"));
    }
    return false;
  }
  bool tabToName(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return tabTo([&](QQuickItem* item) { return item->objectName() == name; }, Qt::Key_Tab, modifiers);
  }

  // The focused control shows its ring.
  static bool showsFocusRing(QQuickItem* control) {
    QQuickItem* ring = test::findQuickItem(control, QStringLiteral("focusRing"));
    return ring && ring->isVisible() && ring->width() > control->width();
  }

  QString page() const { return bootstrap->router()->visiblePage().page; }

  // The app's pages in a 900 × 600 window, as the router shows them.
  bool showApp(std::string* error) {
    engine = std::make_unique<QQmlEngine>();
    configureQmlEngine(*engine);
    scope = std::make_unique<PageScope>(bootstrap->sharedContainer(), bootstrap->router());
    PageScope::install(engine->rootContext(), scope.get());
    engine->rootContext()->setContextProperty(QStringLiteral("testRouter"), bootstrap->router());
    window = test::showQmlWindow(*engine, R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 900; height: 600; visible: true
        color: Theme.pageBackground
        RouterView { anchors.fill: parent; router: testRouter }
      })", error);
    return window != nullptr;
  }

  // The app shown, its home tab ready to take input, with `subject` chosen.
  void showHomeWith(const Subject& subject) {
    std::string error;
    ASSERT_TRUE(showApp(&error)) << error;
    // The home tab takes input once the question bank is ready and the subject restored.
    state::Container& container = bootstrap->container();
    ASSERT_TRUE(test::waitUntil([&] {
      QQuickItem* entry = test::findVisibleQuickItem(window->contentItem(), "entry-chapter_practice");
      return entry && entry->isEnabled() && container.read(currentSubjectProvider)->subject().has_value();
    }));
    test::waitFor(container.read(subjectSelectionProvider)->selectSubject(subject));
  }

  // Tab to the control `name`, which shows its ring, and press `key` on it.
  void press(const QString& name, Qt::Key key = Qt::Key_Return) {
    ASSERT_TRUE(test::waitUntil([&] { return test::findVisibleQuickItem(window->contentItem(), name) != nullptr; }))
        << name.toStdString();
    ASSERT_TRUE(tabToName(name)) << name.toStdString() << ": " << visited.join(", ").toStdString();
    EXPECT_TRUE(showsFocusRing(focused())) << name.toStdString();
    QTest::keyClick(window.get(), key);
  }

  std::unique_ptr<AppBootstrap> bootstrap;
  std::unique_ptr<PageScope> scope;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  QStringList visited;  // where the last tabTo stopped on its way
};

TEST_F(KeyboardWalkTest, HomeTabToAnAnswerAndBackWithoutAPointer) {
  // The network engineers' subject, whose chapters are one flat list.
  ASSERT_NO_FATAL_FAILURE(showHomeWith(Subject{QStringLiteral("sub-wg"), QStringLiteral("中级 网络工程师"), 2}));

  // Home: the chapter entry is in the Tab order; Enter opens the subject's chapters.
  ASSERT_TRUE(tabToName(QStringLiteral("entry-chapter_practice"))) << visited.join(", ").toStdString();
  EXPECT_TRUE(showsFocusRing(focused()));
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("ChapterListPage"); }));

  // The chapter card, then the attempt page's start button.
  ASSERT_TRUE(test::waitUntil([&] { return test::findVisibleQuickItem(window->contentItem(), "chapter-wg-c1-2") != nullptr; }));
  ASSERT_TRUE(tabToName(QStringLiteral("chapter-wg-c1-2"))) << focusedName().toStdString();
  EXPECT_TRUE(showsFocusRing(focused()));
  QTest::keyClick(window.get(), Qt::Key_Enter);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("AttemptListPage"); }));
  ASSERT_TRUE(test::waitUntil([&] {
    QQuickItem* empty = test::findVisibleQuickItem(window->contentItem(), "asyncEmpty");
    return empty && empty->isVisible();
  })) << "no attempt yet: " << [&] {
            auto* vm = window->findChild<AttemptListPageModel*>();
            return vm ? (vm->status() + " " + vm->errorText()).toStdString() : std::string("no model");
          }();
  ASSERT_TRUE(tabToName(QStringLiteral("startButton"))) << focusedName().toStdString();
  EXPECT_TRUE(showsFocusRing(focused()));
  QTest::keyClick(window.get(), Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("PracticePage"); }));

  // The practice screen: the arrow keys page at once.
  QQuickItem* position = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    position = test::findVisibleQuickItem(window->contentItem(), "practicePosition");
    return position && position->isVisible() && position->property("text").toString().startsWith("1/");
  }));
  // On question `index`, its page come to rest (the next key pages from there).
  auto restsOn = [&](int index) {
    auto* pager = test::findVisibleQuickItem(window->contentItem(), "practicePager");
    auto* list = pager ? pager->property("listView").value<QQuickItem*>() : nullptr;
    return list && position->property("text").toString().startsWith(QString::number(index + 1) + "/") &&
           !list->property("moving").toBool() &&
           std::abs(list->property("contentX").toReal() - list->property("originX").toReal() -
                    index * list->width()) < 0.5;
  };
  ASSERT_TRUE(test::waitUntil([&] { return restsOn(0); }));
  QTest::keyClick(window.get(), Qt::Key_Right);
  ASSERT_TRUE(test::waitUntil([&] { return restsOn(1); }));

  // Tab to an option of the shown question; Enter answers with it.
  QQuickItem* shownPage = test::findVisibleQuickItem(window->contentItem(), "practice-page-1");
  ASSERT_TRUE(shownPage);
  ASSERT_TRUE(tabTo([&](QQuickItem* item) {
    return item->objectName().startsWith(QStringLiteral("question-option-")) && shownPage->isAncestorOf(item);
  })) << visited.join(", ").toStdString();
  EXPECT_TRUE(showsFocusRing(focused()));
  QTest::keyClick(window.get(), Qt::Key_Return);

  // The result shows, scrolled into the visible part of the page.
  QQuickItem* result = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    result = test::findQuickItem(shownPage, "question-result-panel");
    return result && result->isVisible();
  }));
  auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(item->boundingRect()); };
  const QRectF viewport = sceneRect(test::findVisibleQuickItem(window->contentItem(), "practicePager"));
  EXPECT_TRUE(test::waitUntil([&] {
    const QRectF shown = sceneRect(result);
    return shown.top() >= viewport.top() && shown.bottom() <= viewport.bottom();
  })) << "result at " << sceneRect(result).top() << ".." << sceneRect(result).bottom() << " in " << viewport.top()
      << ".." << viewport.bottom();

  // Back: the app bar's arrow, reached by Tab, and Enter.
  ASSERT_TRUE(tabToName(QStringLiteral("appBarBack"))) << focusedName().toStdString();
  EXPECT_TRUE(showsFocusRing(focused()));
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("AttemptListPage"); }));
  EXPECT_TRUE(test::waitUntil([&] { return test::findVisibleQuickItem(window->contentItem(), "continueButton") != nullptr; }))
      << "the attempt just made is listed";
}

// A chapter of the tree opened and closed by Return keeps the focus and its ring.
TEST_F(KeyboardWalkTest, ReturnOpensAChapterOfTheTreeWhichKeepsTheFocusRing) {
  // From the home tab by keyboard, for the software designers' subject, whose chapters are a tree.
  ASSERT_NO_FATAL_FAILURE(showHomeWith(Subject{QStringLiteral("sub-rs"), QStringLiteral("中级 软件设计师"), 1}));
  ASSERT_TRUE(tabToName(QStringLiteral("entry-chapter_practice"))) << visited.join(", ").toStdString();
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("ChapterListPage"); }));
  QQuickItem* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    card = test::findVisibleQuickItem(window->contentItem(), "chapterAccordion");
    return card != nullptr;
  }));
  QQuickItem* header = test::findQuickItem(card, QStringLiteral("groupCardHeader"));
  ASSERT_TRUE(header);
  ASSERT_TRUE(tabTo([&](QQuickItem* item) { return item == header; })) << visited.join(", ").toStdString();
  for (const bool expanded : {true, false}) {
    SCOPED_TRACE(expanded ? "opened" : "closed");
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return card->property("expanded").toBool() == expanded; }));
    QTest::qWait(300);  // the page settles around the opened card
    EXPECT_EQ(focused(), header) << "the focus went to " << focusedName().toStdString();
    EXPECT_TRUE(showsFocusRing(header));
  }
}

// Home to the must-study deck, a card answered wrong and the next one, back,
// and a cell of the grid, by keyboard.
TEST_F(KeyboardWalkTest, MustStudyFromHomeToAWrongAnswerAndBackWithoutAPointer) {
  ASSERT_NO_FATAL_FAILURE(showHomeWith(Subject{QStringLiteral("sub-rs"), QStringLiteral("中级 软件设计师"), 1}));
  press(QStringLiteral("entry-must_study_100"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("MustStudyDashboardPage"); }));
  press(QStringLiteral("must-study-continue"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("MustStudySessionPage"); }));
  MustStudySessionPageModel* vm = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    vm = window->findChild<MustStudySessionPageModel*>();
    return vm && vm->status() == QStringLiteral("ready");
  }));
  const QString first = vm->shownCardId();
  QString wrong;
  for (const QVariant& option : vm->options()) {
    const QString key = option.toMap().value(QStringLiteral("key")).toString();
    if (!vm->rightAnswer().contains(key.toUpper())) wrong = key;
  }
  ASSERT_FALSE(wrong.isEmpty());
  press(QStringLiteral("must-study-option-") + wrong);
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  EXPECT_FALSE(vm->correct());
  press(QStringLiteral("must-study-next"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->shownCardId() != first && !vm->submitted(); }));
  press(QStringLiteral("mustStudyBack"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("MustStudyDashboardPage"); }));
  press(QStringLiteral("must-study-card-5"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("MustStudySessionPage"); }));
  EXPECT_TRUE(bootstrap->router()->location().contains(QStringLiteral("cardId=")));

  // The server goes away: the answer still counts, kept for later.
  // The model of the session page shown (the one closed before may not be gone yet).
  ASSERT_TRUE(test::waitUntil([&] {
    QQuickItem* shown = test::findVisibleQuickItem(window->contentItem(), "mustStudySessionPage");
    vm = shown ? shown->findChild<MustStudySessionPageModel*>() : nullptr;
    return vm && vm->status() == QStringLiteral("ready") && !vm->submitted() &&
           vm->shownCardId() == bootstrap->router()->location().section(QStringLiteral("cardId="), 1);
  }));
  const quint16 port = devServer->port();
  devServer.reset();
  auto controller = bootstrap->container().read(mustStudyControllerProvider(QStringLiteral("sub-rs")));
  const qint64 learned = controller->state().snapshot->progress.learnedCount;
  vm->selectOption(vm->options().value(0).toMap().value(QStringLiteral("key")).toString());
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted() && controller->state().isOffline; }));
  EXPECT_EQ(controller->state().snapshot->progress.learnedCount, learned + 1);
  EXPECT_TRUE(test::waitUntil(
      [&] { return test::findVisibleQuickItem(window->contentItem(), "mustStudySessionOffline") != nullptr; }));
  MustStudyCacheService cache(std::make_shared<KeyValueServiceSqlite>(userDb));
  const QString deckId = controller->state().snapshot->deck.id;
  EXPECT_FALSE(test::waitFor(cache.loadEvents(controller->userKey(), deckId)).empty());

  // Back on the same address: a refresh uploads the queue.
  devserver::DevServer::Options options;
  options.port = port;
  options.dataDir = dataDir.path();
  options.flatChapterSubjects = flatChapterSubjects;
  devServer = std::make_unique<devserver::DevServer>(options);
  QString error;
  ASSERT_TRUE(devServer->start(&error)) << error.toStdString();
  vm->refresh();
  ASSERT_TRUE(test::waitUntil([&] { return !controller->state().isOffline; }, std::chrono::seconds(20)));
  EXPECT_TRUE(test::waitFor(cache.loadEvents(controller->userKey(), deckId)).empty());
  EXPECT_FALSE(test::findVisibleQuickItem(window->contentItem(), "mustStudySessionOffline"));
  // The deck's pages closed, the work a released controller still has in flight ends before the client goes.
  controller.reset();
  bootstrap->router()->go(QStringLiteral("/home"));
  test::waitUntil([] { return false; }, std::chrono::milliseconds(800));
}

TEST_F(KeyboardWalkTest, TheMeTabSettingsAboutAndLicencesWithoutAPointer) {
  std::string error;
  ASSERT_TRUE(showApp(&error)) << error;
  bootstrap->router()->go(QStringLiteral("/profile"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("ProfilePage"); }));

  // The reset dialog opens from its row and Esc closes it, nothing reset.
  ProfilePageModel* profile = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    QQuickItem* shown = test::findVisibleQuickItem(window->contentItem(), "profilePage");
    profile = shown ? shown->property("model").value<ProfilePageModel*>() : nullptr;
    return profile != nullptr;
  })) << "shown: " << page().toStdString();
  // Whose data the page shows must be known first: the dialog closes when
  // the owner changes, as it does when the signed-in user finishes loading.
  ASSERT_TRUE(test::waitUntil([&] {
    return bootstrap->sharedContainer()->read(userDataOwnerProvider)->userId().has_value();
  }));
  press(QStringLiteral("menuRow-reset"));
  ASSERT_TRUE(test::waitUntil([&] { return profile->resetStage() == QStringLiteral("confirm"); }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return profile->resetStage() == QStringLiteral("closed"); }));

  // Settings, about, the licences, and back.
  bootstrap->router()->push(QStringLiteral("/profile/settings"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("SettingsPage"); }));
  press(QStringLiteral("menuRow-about"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("AboutPage"); }));
  press(QStringLiteral("menuRow-licences"), Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("OpenSourceLibrariesPage"); }));
  press(QStringLiteral("appBarBack"));
  EXPECT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("AboutPage"); }));
}

}  // namespace
}  // namespace pellbrook
