// The knowledge-point pages as the router shows them, against a test server:
// a group opens onto its members and a member's "练习" opens its attempt page.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "data/api/services/api_service.h"
#include "data/providers/subject_providers.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/knowledge_point_practice/knowledge_point_practice_page_model.h"

namespace pellbrook {
namespace {

class KnowledgePointPagesViewTest : public test::PracticeSessionFixture {
 protected:
  void SetUp() override {
    PracticeSessionFixture::SetUp();
    server->on("POST", "/v1/knowledgePoints/list-tree", [](const test::RecordedRequest&) {
      return test::ScriptedReply::ok(Json::parse(R"([
          {"id":"g","name":"数据结构","subCounts":[{"id":"k1","name":"栈","count":2,"doCount":1,"rightCount":1}]},
          {"id":"k2","name":"排序","count":2}])"));
    });
    server->on("POST", "/v1/knowledgePoints/list-flat", [](const test::RecordedRequest&) {
      return test::ScriptedReply::ok(Json::parse(R"([{"id":"k1","name":"栈","count":2,"doCount":1,"accuracy":100}])"));
    });
    server->on("GET", "/v1/exams/exam/history-filtered",
               [](const test::RecordedRequest&) { return test::ScriptedReply::ok(Json::array()); });
    auto overrides = test::practiceServiceOverrides(client.get(), questionDb, userDb);
    ApiClient* c = client.get();
    overrides.push_back(
        initApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<InitApiService>(*c); }));
    overrides.push_back(
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }));
    overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
      return std::make_shared<CurrentSubjectNotifier>(Subject{QStringLiteral("s1"), QStringLiteral("中级 软件设计师"), 1});
    }));
    bootstrap = std::make_unique<AppBootstrap>(prefs, eventLoopFrameScheduler(), std::move(overrides));
    scope = std::make_unique<PageScope>(bootstrap->sharedContainer(), bootstrap->router());
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), scope.get());
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
      for (const auto& w : list) warnings << w.toString();
    });
    QQmlComponent component(&engine);
    component.setData("import Pellbrook\nRouterView { width: 900; height: 600 }", QUrl());
    view.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setProperty("router", QVariant::fromValue(bootstrap->router()));
  }

  void TearDown() override {
    view.reset();
    scope.reset();
    bootstrap.reset();
    PracticeSessionFixture::TearDown();
  }

  QQuickItem* waitForItem(const QString& name) {
    QQuickItem* item = nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return (item = test::findVisibleQuickItem(view.get(), name)) != nullptr; }))
        << name.toStdString() << "\n" << warnings.join('\n').toStdString() << "\n" << pageState().toStdString();
    return item;
  }
  // What the page model shows, for a failure's message.
  QString pageState() const {
    auto* vm = view->findChild<KnowledgePointPracticePageModel*>();
    if (!vm) return QStringLiteral("no knowledge-point page");
    return vm->status() + QLatin1Char(' ') + vm->errorText() + QStringLiteral(" rows: ") +
           QString::number(vm->points().size());
  }
  static void press(QQuickItem* button) {
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "clicked");  // as a press and release would
  }

  std::unique_ptr<AppBootstrap> bootstrap;
  std::unique_ptr<PageScope> scope;
  QQmlEngine engine;
  std::unique_ptr<QQuickItem> view;
  QStringList warnings;
};

TEST_F(KnowledgePointPagesViewTest, AGroupOpensOntoItsMembersAndAMemberOpensItsAttemptPage) {
  bootstrap->router()->go(QStringLiteral("/knowledge_point_practice"));
  QQuickItem* group = waitForItem(QStringLiteral("knowledgePointGroup-g"));
  ASSERT_TRUE(group);
  ASSERT_TRUE(waitForItem(QStringLiteral("knowledgePointLeaf-k2")));
  EXPECT_FALSE(test::findVisibleQuickItem(view.get(), QStringLiteral("knowledgePointMember-k1")));
  press(test::findQuickItem(group, QStringLiteral("groupCardHeader")));
  QQuickItem* member = waitForItem(QStringLiteral("knowledgePointMember-k1"));
  ASSERT_TRUE(member);
  EXPECT_FALSE(test::findVisibleQuickItem(view.get(), QStringLiteral("studyGroupButton")))
      << "no study-journey course for this subject";

  QQuickItem* practise = nullptr;
  for (QQuickItem* child : member->findChildren<QQuickItem*>()) {
    if (child->inherits("QQuickAbstractButton") && child->property("text").toString() == QStringLiteral("练习")) {
      practise = child;
    }
  }
  ASSERT_TRUE(practise);
  press(practise);
  ASSERT_TRUE(waitForItem(QStringLiteral("attemptListPage"))) << bootstrap->router()->location().toStdString();
  EXPECT_EQ(bootstrap->router()->location(), QStringLiteral("/question_bank/subject/s1/knowledge_point/k1?name=%E6%A0%88"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(KnowledgePointPagesViewTest, TheFlatListOpensAKnowledgePointWithAPressOnItsCard) {
  bootstrap->router()->pushPage(QStringLiteral("KnowledgePointPracticePage"), {});
  press(waitForItem(QStringLiteral("knowledgePoint-k1")));
  ASSERT_TRUE(waitForItem(QStringLiteral("attemptListPage")));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
