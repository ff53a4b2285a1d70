// The knowledge-point pages as the router shows them, against a test server:
// a group opens onto its members and a member's "练习" opens its attempt page.
#include <QMetaObject>
#include <QQuickItem>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/storage/subject_providers.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/knowledge_point_practice/knowledge_point_practice_page_model.h"

namespace pellbrook {
namespace {

// The pages run in a real view with a real router, and the tests press items found by object name.
// Any QML warning fails a test at its end, so the scripted replies must cover what the pages ask
// for on the way.
class KnowledgePointPagesViewTest : public test::RoutedPagesFixture {
 protected:
  // The base sets up the server and client used below, so it runs first. The replies and overrides
  // have to be in place before showPages(), because the pages read them once they are shown.
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    // One group with a single member, and one point without members, which is shown as a leaf.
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
    // The service refers to the client through a plain pointer, so the fixture's client has to
    // outlive the container that holds the service.
    ApiClient* c = client.get();
    std::vector<state::Override> overrides;
    overrides.push_back(
        initApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<InitApiService>(*c); }));
    overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
      return std::make_shared<CurrentSubjectNotifier>(Subject{QStringLiteral("s1"), QStringLiteral("中级 软件设计师"), 1});
    }));
    showPages(std::move(overrides), 900);
  }

  // Returns null after recording a failure, as the test goes on after EXPECT; callers assert on
  // the result before using it. The warnings and the page state are put together only when the
  // wait has failed.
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
  // Emits the button's signal directly, so position and overlapping items play no part. ASSERT
  // leaves just this function when the button is null; the test itself continues.
  static void press(QQuickItem* button) {
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "clicked");  // as a press and release would
  }
};

TEST_F(KnowledgePointPagesViewTest, AGroupOpensOntoItsMembersAndAMemberOpensItsAttemptPage) {
  bootstrap->router()->go(QStringLiteral("/knowledge_point_practice"));
  QQuickItem* group = waitForItem(QStringLiteral("knowledgePointGroup-g"));
  ASSERT_TRUE(group);
  ASSERT_TRUE(waitForItem(QStringLiteral("knowledgePointLeaf-k2")));
  // The member is in the reply already, but must not be visible until its group is opened.
  EXPECT_FALSE(test::findVisibleQuickItem(view.get(), QStringLiteral("knowledgePointMember-k1")));
  // Searched for inside the group's own item, so a header of another card cannot be pressed by
  // mistake.
  press(test::findQuickItem(group, QStringLiteral("groupCardHeader")));
  QQuickItem* member = waitForItem(QStringLiteral("knowledgePointMember-k1"));
  ASSERT_TRUE(member);
  EXPECT_FALSE(test::findVisibleQuickItem(view.get(), QStringLiteral("studyGroupButton")))
      << "no study-journey course for this subject";

  QQuickItem* practise = nullptr;
  // The button is found by its label. Its C++ class is private to Qt Quick, so the type is tested
  // by name instead of with a cast.
  for (QQuickItem* child : member->findChildren<QQuickItem*>()) {
    if (child->inherits("QQuickAbstractButton") && child->property("text").toString() == QStringLiteral("练习")) {
      practise = child;
    }
  }
  ASSERT_TRUE(practise);
  press(practise);
  ASSERT_TRUE(waitForItem(QStringLiteral("attemptListPage"))) << bootstrap->router()->location().toStdString();
  // The name travels percent-encoded as UTF-8: "栈" becomes the three bytes E6 A0 88.
  EXPECT_EQ(bootstrap->router()->location(), QStringLiteral("/question_bank/subject/s1/knowledge_point/k1?name=%E6%A0%88"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(KnowledgePointPagesViewTest, TheFlatListOpensAKnowledgePointWithAPressOnItsCard) {
  // Opened by its page name, since the address used in the other test shows the tree for this
  // subject.
  bootstrap->router()->pushPage(QStringLiteral("KnowledgePointPracticePage"), {});
  press(waitForItem(QStringLiteral("knowledgePoint-k1")));
  ASSERT_TRUE(waitForItem(QStringLiteral("attemptListPage")));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
