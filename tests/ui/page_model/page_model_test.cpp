/*
 * Checks what page models inherit from their base: where they get container and router, how they
 * follow the signed-in user, how an async list becomes a page state, when a retry runs, and where
 * messages go. Models made by QML take their container and router from the scope installed in
 * their context, so the scope has to be there before they are created. Models made in C++ receive
 * both in the constructor and have componentComplete called by hand, which stands for the end of
 * QML creation. Two small subclasses record what the base calls, and the order of those records is
 * what the tests compare.
 */
#include "ui/page_model/page_model.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "data/session/user_data_owner_provider.h"
#include "support/quick_items.h"
#include "ui/page_model/app_messenger.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {
namespace {

// Page models made by QML find the container and router of the page scope
// their context lies in, wherever in the tree they are made.
TEST(PageModelBaseTest, ModelsMadeByQmlTakeTheirScopeFromTheContext) {
  auto container = std::make_shared<state::Container>();
  AppRouter router(buildRouteTable());
  AppRouter otherRouter(buildRouteTable());
  PageScope scope(container, &router);
  // Declared after the routers and the scope, so the engine is destroyed before the objects its
  // context points to.
  QQmlEngine engine;
  configureQmlEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("otherRouter"), &otherRouter);
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Item {
      AccountDeletionPageModel { objectName: "direct" }
      AccountDeletionPageModel { objectName: "ownRouter"; router: otherRouter }
      Loader {
        sourceComponent: Component { Item { AccountDeletionPageModel { objectName: "loaded" } } }
      }
      Repeater {
        model: 1
        delegate: Item { objectName: "delegate"; AccountDeletionPageModel { objectName: "delegated" } }
      }
    })",
                    QUrl());

  struct Case {
    const char* name;
    bool scoped;
    const char* object;
    AppRouter* router;
  };
  // `ownRouter` appears with and without a scope: its own router wins both times, while its
  // container still comes from the scope, or is null without one.
  const Case cases[] = {
      {"made in the scope's context", true, "direct", &router},
      {"inside a loaded component", true, "loaded", &router},
      {"inside a delegate", true, "delegated", &router},
      {"a router given by the page wins", true, "ownRouter", &otherRouter},
      {"outside any scope", false, "direct", nullptr},
      {"outside any scope, with a router of its own", false, "ownRouter", &otherRouter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Installed before the component is created, because the models look for their scope as they
    // are made. Passing null takes the scope of the earlier cases away again, which the last two
    // cases depend on.
    PageScope::install(engine.rootContext(), c.scoped ? &scope : nullptr);
    // The tree belongs to this pass of the loop and is gone before the next case changes the
    // scope.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // A delegate's objects hang below its item, not below the root object.
    QObject* holder = root.get();
    if (QByteArrayView(c.object) == "delegated") {
      // This search follows the visual tree, which does contain the delegate's item, whereas
      // findChild follows object ownership. From the item on, findChild works as for the other
      // cases.
      holder = test::findQuickItem(qobject_cast<QQuickItem*>(root.get()), QStringLiteral("delegate"));
    }
    ASSERT_TRUE(holder);
    auto* model = holder->findChild<PageModel*>(QString::fromLatin1(c.object));
    ASSERT_TRUE(model);
    // Expected outside a scope too: a model becomes ready even when it has found neither container
    // nor router.
    EXPECT_TRUE(model->isReady());
    EXPECT_EQ(model->container(), c.scoped ? container : nullptr);
    EXPECT_EQ(model->router(), c.router);
  }
}

// The app root installs its scope from inside its own component, whose context
// takes no new context properties; what that component makes later finds it.
TEST(PageModelBaseTest, AScopeInstalledInAComponentsOwnContextReachesWhatItMakesLater) {
  auto container = std::make_shared<state::Container>();
  AppRouter router(buildRouteTable());
  PageScope scope(container, &router);
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Item {
      QtObject { objectName: "root" }
      Loader {
        objectName: "later"
        active: false
        sourceComponent: Component { Item { AccountDeletionPageModel { objectName: "loaded" } } }
      }
    })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  // The context is taken from an object declared in the component, so it is the component's own
  // and not the engine's root context. The loader is still inactive here, so no model has looked
  // for a scope yet.
  PageScope::install(qmlContext(root->findChild<QObject*>(QStringLiteral("root"))), &scope);
  // A Loader that is not asynchronous creates its item within this call, so the model can be
  // looked up on the next line.
  root->findChild<QObject*>(QStringLiteral("later"))->setProperty("active", true);
  auto* model = root->findChild<PageModel*>(QStringLiteral("loaded"));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->container(), container);
  EXPECT_EQ(model->router(), &router);
}

// Counts how often it was built; it belongs to the signed-in user.
int buildsOfUserValue = 0;
// Tying the value to the signed-in user makes it build anew when the user changes. It returns its
// build number, so "value 2" in the events means the second build, not a stale first one.
const state::Provider<int> userValueProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      return ++buildsOfUserValue;
    },
    QStringLiteral("userValueProvider"));

// Writes both callbacks into one list, because the order between them is the point: old data has
// to be dropped before the next user's arrives.
class RecordingPageModel : public PageModel {
 public:
  using PageModel::PageModel;
  QStringList events;

 protected:
  void pageReady() override {
    // The listener hears of later values and not of the one present at the start, so "value 1"
    // does not appear among the events.
    listenToUserData(userValueProvider, [this](int value) { events << QStringLiteral("value %1").arg(value); });
  }
  void signedInUserChanged() override { events << QStringLiteral("user changed"); }
};

TEST(PageModelBaseTest, TheUsersDataIsForgottenFirstThenFetchedForTheNextUser) {
  // The counter is global and would keep its number if the test ran twice in one process.
  buildsOfUserValue = 0;
  auto container = std::make_shared<state::Container>(std::vector<state::Override>{userDataOwnerProvider.overrideWith(
      [](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(QStringLiteral("u1")); })});
  RecordingPageModel model(container, nullptr);
  model.componentComplete();
  // Fixes the starting point at build 1 for user u1; the numbers expected below count on from
  // here.
  ASSERT_EQ(container->read(userValueProvider), 1);
  auto owner = container->read(userDataOwnerProvider);

  owner->setUserId(QStringLiteral("u1"));  // the same user: nothing happens
  EXPECT_TRUE(model.events.isEmpty());
  owner->setUserId(QStringLiteral("u2"));
  EXPECT_EQ(model.events, (QStringList{"user changed", "value 2"}));
  // Signing out is a change of user like another: the data is forgotten and the value built a
  // third time, now for nobody.
  owner->setUserId(std::nullopt);
  EXPECT_EQ(model.events, (QStringList{"user changed", "value 2", "user changed", "value 3"}));
  // Three builds for three owners (u1, u2, none) shows that setting u1 again did not cause one.
  EXPECT_EQ(buildsOfUserValue, 3);
}

// A page of text rows over an async list; its reload counts.
class ListPageModel : public PageModel {
 public:
  using PageModel::PageModel;
  QStringList rows;
  int reloads = 0;

  void show(const state::AsyncValue<std::vector<int>>& value) {
    // The base turns each number into a row with the first function and a failure into words with
    // the second, and writes to `rows` in place. The "words: " prefix proves that the page's own
    // wording was used.
    showAsyncRows(value, [](int n) { return QString::number(n); },
                  [](const auto& v) { return QStringLiteral("words: ") + v.errorText(); }, rows);
  }

 protected:
  void reload() override { ++reloads; }
};

TEST(PageModelBaseTest, TheAsyncStateFollowsTheListAndKeepsItsRowsWhileReloading) {
  using Value = state::AsyncValue<std::vector<int>>;
  const auto failure = std::make_exception_ptr(ServiceError(QStringLiteral("拒绝")));
  struct Step {
    const char* what;
    Value value;
    const char* status;
    QStringList rows;
    bool errorShown;
  };
  // The steps run on one model in this order, and each starts from what the last one left. The
  // failed reload carries no rows of its own, so {"1", "2"} can only be those kept from before.
  const Step steps[] = {
      {"a first load shows the spinner", Value::loading(), "loading", {}, false},
      {"no rows", Value::data({}), "empty", {}, false},
      {"rows", Value::data({1, 2}), "ready", {"1", "2"}, false},
      {"a reload keeps the rows and the status", Value::loading(std::vector<int>{1, 2}), "ready", {"1", "2"}, false},
      {"a failed reload says so and keeps the rows", Value::error(failure), "error", {"1", "2"}, true},
      {"new rows clear the error", Value::data({3}), "ready", {"3"}, false},
  };
  ListPageModel model(std::make_shared<state::Container>(), nullptr);
  model.componentComplete();
  QSignalSpy changes(&model, &PageModel::pageStateChanged);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    model.show(step.value);
    EXPECT_EQ(model.status(), QString::fromLatin1(step.status));
    EXPECT_EQ(model.rows, step.rows);
    EXPECT_EQ(model.errorText(), step.errorShown ? QStringLiteral("words: Exception: 拒绝") : QString());
  }
  // Only real changes are told: the reload that kept "ready" was not one.
  EXPECT_EQ(changes.count(), 4);
}

TEST(PageModelBaseTest, RetryRunsThePagesOwnLoadOnlyWhileItHasItsContainer) {
  auto container = std::make_shared<state::Container>();
  ListPageModel model(container, nullptr);
  model.componentComplete();
  model.retry();
  EXPECT_EQ(model.reloads, 1);
  // The model still holds its pointer to the container, so the second retry has to notice that it
  // is disposed and not merely check for null.
  container->dispose();  // a restart disposed the generation's container
  model.retry();
  EXPECT_EQ(model.reloads, 1);
}

// A model made by QML hands its messages to the window's snack bar; one made
// in C++ (a test's) only emits them.
TEST(PageModelBaseTest, MessagesOfModelsMadeByQmlReachTheWindowsSnackBar) {
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Item { AccountDeletionPageModel { objectName: "page" } })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* model = root->findChild<PageModel*>(QStringLiteral("page"));
  ASSERT_TRUE(model);
  // Asks the engine for the same messenger instance that QML uses; one made separately would see
  // none of the requests.
  auto* messenger = engine.singletonInstance<AppMessenger*>(qmlTypeId("Pellbrook", 1, 0, "AppMessenger"));
  ASSERT_TRUE(messenger);
  QSignalSpy shown(messenger, &AppMessenger::requested);

  emit model->message(QStringLiteral("已保存"), PageModel::MessageKind::Info, 1000);
  emit model->message(QStringLiteral("保存失败"), PageModel::MessageKind::Failure, PageModel::kMessageMs);
  ASSERT_EQ(shown.count(), 2);
  // The last argument marks a failure: false for Info, true for Failure. Text and duration are
  // passed on unchanged.
  EXPECT_EQ(shown[0], (QVariantList{QStringLiteral("已保存"), 1000, false}));
  EXPECT_EQ(shown[1], (QVariantList{QStringLiteral("保存失败"), PageModel::kMessageMs, true}));

  ListPageModel madeInCpp(std::make_shared<state::Container>(), nullptr);
  madeInCpp.componentComplete();
  QSignalSpy emitted(&madeInCpp, &PageModel::message);
  emit madeInCpp.message(QStringLiteral("只是信号"), PageModel::MessageKind::Info, 10);
  EXPECT_EQ(emitted.count(), 1);
  // Still two, so the message of the model made in C++ went out as a signal and did not reach the
  // messenger.
  EXPECT_EQ(shown.count(), 2);
}

}  // namespace
}  // namespace pellbrook
