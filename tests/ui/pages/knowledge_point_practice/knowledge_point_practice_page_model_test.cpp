/*
 * Runs the knowledge-point page model against scripted server replies and a real router, with no
 * view. Each test scripts a reply, builds a model, waits for its status to leave "loading" and
 * then compares the rows and texts it offers, or the page the router ends up on. The current
 * subject is shared state: it decides whether anything is asked, which form the dispatcher picks
 * and whether study is offered. A reply must be scripted before the model is built or retry() is
 * called, because both may ask at once.
 */
#include "ui/pages/knowledge_point_practice/knowledge_point_practice_page_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/errors/app_error.h"
#include "support/api_service.h"
#include "data/areas/knowledge_points/knowledge_points_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kFlatPoints = QStringLiteral("/v1/knowledgePoints/list-flat");
const QString kTreePoints = QStringLiteral("/v1/knowledgePoints/list-tree");
// A subject with a study-journey course (matched by its subject id).
const Subject kCourseSubject{QStringLiteral("b2ed38d519d9404db3f88ab8e58f1fa4"), QStringLiteral("中级 软件设计师"), 1};
// A subject for which the dispatcher picks the flat list; the other two subjects here get the
// tree.
const Subject kFlatSubject{QStringLiteral("3546996e02294ee69261b7f10015cb8d"), QStringLiteral("初级 程序员"), 2};
// The subject each test starts with. It has no course, so study is not offered for it.
const Subject kPlainSubject{QStringLiteral("s1"), QStringLiteral("中级 网络工程师"), 3};

class KnowledgePointPageModelTest : public test::ApiTestFixture {
 protected:
  // The tokens are stored before any model exists, so its first request is already signed in. The
  // notifier is kept in the fixture and handed out by the override, which lets a test change the
  // subject while a model is alive.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    auto init = std::shared_ptr<InitApiService>(new InitApiService(*client));
    subject = std::make_shared<CurrentSubjectNotifier>(kPlainSubject);
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(),
        initApiServiceProvider.overrideWith([init](state::Ref&) { return init; }),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; })});
  }
  // The container holds a service built on the base's client, so it has to go before the base
  // takes that client down.
  void TearDown() override {
    container->dispose();
    container.reset();
    ApiTestFixture::TearDown();
  }

  // Every request to the path gets this reply until the path is scripted again, which is how a
  // test changes the answer between two loads. The reply goes out as written, envelope included,
  // so refusals can be scripted as well as data.
  void script(const QString& path, Json reply) {
    server->on("POST", path, [reply](const RecordedRequest&) { return ScriptedReply::plain(reply); });
  }
  static Json ok(Json data) { return Json{{"success", true}, {"data", std::move(data)}}; }

  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
};

// Collects one key from each row in the order shown, so a single comparison checks both values and
// sorting. A row without the key gives an empty string.
QStringList field(const QVariantList& rows, const char* key) {
  QStringList out;
  for (const QVariant& row : rows) out << row.toMap().value(QString::fromLatin1(key)).toString();
  return out;
}

TEST_F(KnowledgePointPageModelTest, TheFlatListIsSortedWithTwoDecimalAccuracyAndARefusalIsAnError) {
  script(kFlatPoints, Json{{"success", false}, {"msg", "服务维护中"}});
  KnowledgePointPracticePageModel vm(container, false, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() != "loading"; }));
  EXPECT_EQ(vm.status(), QStringLiteral("error"));
  EXPECT_EQ(vm.errorText(), QStringLiteral("数据加载出错，请稍后重试"));
  // The refusal's own text is not shown to the user; the page has one general message for it.
  EXPECT_EQ(server->requests(kFlatPoints).back().body, (Json{{"subjectId", "s1"}}));

  script(kFlatPoints, ok(Json::parse(R"([
      {"id":"late","name":"无序","count":9,"doCount":0,"accuracy":0,"order":null},
      {"id":"few","name":"少","count":2,"doCount":1,"accuracy":66.666,"order":3},
      {"id":"many","name":"多","count":8,"doCount":3,"accuracy":100,"order":3},
      {"id":"first","name":"首","count":1,"doCount":1,"accuracy":50,"order":1}])")));
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  // The order field leads: 1, then the two with 3, then the one with null, although that came
  // first in the reply. Of the equal two, "many" is placed ahead of "few", again against the order
  // of the reply.
  EXPECT_EQ(field(vm.points(), "id"), (QStringList{"first", "many", "few", "late"}));
  // The flat list takes the accuracy from the reply and rounds it to two decimals, so 66.666
  // becomes 66.67%.
  EXPECT_EQ(field(vm.points(), "accuracyText"), (QStringList{"50.00%", "100.00%", "66.67%", "0.00%"}));
  EXPECT_EQ(field(vm.points(), "progressText"), (QStringList{"1/1", "3/8", "1/2", "0/9"}));

  // A count of the wrong kind fails the whole list.
  script(kFlatPoints, ok(Json::parse(R"([{"id":"a","count":1,"doCount":"1"}])")));
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "error"; }));

  // A success without data is an empty list, not a failure.
  script(kFlatPoints, ok(nullptr));
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
  EXPECT_EQ(vm.emptyText(), QStringLiteral("暂无考点数据"));

  // Another page for the same subject shows the kept list without asking again.
  const int asked = server->requestCount(kFlatPoints);
  KnowledgePointPracticePageModel again(container, false, &router);
  // Read without waiting, since the kept list is there as soon as the model is built. An empty
  // result is kept too.
  EXPECT_EQ(again.status(), QStringLiteral("empty"));
  EXPECT_EQ(server->requestCount(kFlatPoints), asked);
}

TEST_F(KnowledgePointPageModelTest, WithoutASubjectNothingIsAskedAndThePageAsksForOne) {
  subject->set(std::nullopt);
  // Both forms behave alike. practise() gets a valid id, yet the router stays at its start,
  // because the attempt page's address needs a subject.
  for (bool tree : {false, true}) {
    KnowledgePointPracticePageModel vm(container, tree, &router);
    EXPECT_EQ(vm.status(), QStringLiteral("empty"));
    EXPECT_EQ(vm.emptyText(), QStringLiteral("请先选择科目"));
    vm.practise(QStringLiteral("k1"), QStringLiteral("点"));
    EXPECT_EQ(router.location(), QStringLiteral("/home"));
  }
  EXPECT_EQ(server->requestCount(kFlatPoints) + server->requestCount(kTreePoints), 0);
}

TEST_F(KnowledgePointPageModelTest, TheTreeShowsGroupsAndLeavesAndKeepsGroupsOpen) {
  // The rows cover the rules of the tree: a group whose own count is 0, a member without
  // questions, a leaf whose keys are capitalised and a leaf without questions.
  script(kTreePoints, ok(Json::parse(R"([
      {"id":"g","name":"数据结构","count":0,"subCounts":[
          {"id":"m1","name":"栈","count":4,"doCount":4,"rightCount":3},
          {"id":"m2","name":"空","count":0}]},
      {"Id":"leaf","Name":"排序","Count":3,"DoCount":3,"RightCount":1,"Accuracy":99},
      {"id":"none","name":"无题","count":0}])")));
  KnowledgePointPracticePageModel vm(container, true, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  EXPECT_EQ(server->requests(kTreePoints).back().body, (Json{{"subjectId", "s1"}}));
  // "none" has neither questions nor members and is left out. The group stays despite its count of
  // 0, because its members have questions.
  ASSERT_EQ(field(vm.points(), "id"), (QStringList{"g", "leaf"}));
  const QVariantMap group = vm.points()[0].toMap();
  EXPECT_TRUE(group.value("isGroup").toBool());
  // The group's figures come from its members: "m1" has 4 of 4 done and 3 right, which gives 4/4
  // and 75.0%; "m2" adds nothing and is missing from the member list below.
  EXPECT_EQ(group.value("progressText").toString(), QStringLiteral("4/4"));
  EXPECT_EQ(group.value("accuracyText").toString(), QStringLiteral("75.0%"));
  EXPECT_EQ(field(group.value("members").toList(), "detailText"), (QStringList{"正确率: 75%  进度: 4/4"}));
  const QVariantMap leaf = vm.points()[1].toMap();
  EXPECT_FALSE(leaf.value("isGroup").toBool());
  // Worked out from the counts, 1 right of 3 done, and not taken from the 99 in the reply.
  EXPECT_EQ(leaf.value("accuracyText").toString(), QStringLiteral("33.3%"));
  EXPECT_FALSE(vm.canStudy());

  vm.setExpanded(QStringLiteral("g"), true);
  // Opening a group twice must not list it twice, or closing it once would leave it open.
  vm.setExpanded(QStringLiteral("g"), true);
  EXPECT_EQ(vm.expandedIds(), (QStringList{"g"}));
  vm.setExpanded(QStringLiteral("g"), false);
  EXPECT_TRUE(vm.expandedIds().isEmpty());

  // A refusal whose message is null must not break the reading of the reply; it leads to the same
  // general text.
  script(kTreePoints, Json{{"success", false}, {"msg", nullptr}});
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "error"; }));
  EXPECT_EQ(vm.errorText(), QStringLiteral("数据加载出错，请稍后重试"));
}

TEST_F(KnowledgePointPageModelTest, PractisingOpensTheAttemptPageAndTheStatisticsAreFetchedOnReturn) {
  script(kTreePoints, ok(Json::parse(R"([{"id":"k 1","name":"进制/转换","count":3,"doCount":1,"rightCount":1}])")));
  KnowledgePointPracticePageModel vm(container, true, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));

  // A point without an id cannot be addressed, so nothing opens.
  vm.practise(QString(), QStringLiteral("无编号"));
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
  // The page opens by the id and name passed in; this id need not be among the rows, where it is
  // "k 1". The slash in the name is encoded as %2F, so it stays part of the query value.
  vm.practise(QStringLiteral("k1"), QStringLiteral("进制/转换"));
  EXPECT_EQ(router.location(),
            QStringLiteral("/question_bank/subject/s1/knowledge_point/k1?name=%E8%BF%9B%E5%88%B6%2F%E8%BD%AC%E6%8D%A2"));
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("AttemptListPage"));

  // Scripted before the pop, because returning to the page is what makes the model ask again.
  script(kTreePoints, ok(Json::parse(R"([{"id":"k1","name":"进制/转换","count":3,"doCount":3,"rightCount":2}])")));
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(test::waitUntil([&] {
    // The list is checked for being empty before its first row is read, as the condition also runs
    // while the new load is under way.
    return !vm.points().isEmpty() && vm.points()[0].toMap().value("progressText").toString() == "3/3";
  }));
  // One request for the first load and one for the return; practising itself asks for no list.
  EXPECT_EQ(server->requestCount(kTreePoints), 2);
}

TEST_F(KnowledgePointPageModelTest, ASubjectWithACourseOffersStudyAtTheKnowledgePoint) {
  subject->set(kCourseSubject);
  script(kTreePoints, ok(Json::parse(R"([{"id":"k1","name":"进制","count":3}])")));
  KnowledgePointPracticePageModel vm(container, true, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  EXPECT_TRUE(vm.canStudy());
  // As with practising, a point without an id opens nothing.
  vm.study(QString(), QStringLiteral("无编号"));
  EXPECT_NE(router.visiblePage().page, QStringLiteral("StudyJourneyPage"));

  vm.study(QStringLiteral("k1"), QStringLiteral(" 进制 "));
  const nav::PageSpec shown = router.visiblePage();
  EXPECT_EQ(shown.page, QStringLiteral("StudyJourneyPage"));
  EXPECT_EQ(shown.arguments.value("courseKey").toString(), QStringLiteral("software"));
  EXPECT_EQ(shown.arguments.value("knowledgePointId").toString(), QStringLiteral("k1"));
  // The blanks around the name passed in are trimmed before it reaches the study page.
  EXPECT_EQ(shown.arguments.value("knowledgePointName").toString(), QStringLiteral("进制"));
}

TEST_F(KnowledgePointPageModelTest, TheDispatcherFollowsTheCurrentSubject) {
  struct Case {
    const char* name;
    std::optional<Subject> subject;
    bool tree;
  };
  const std::vector<Case> cases = {
      {"no subject", std::nullopt, false},
      {"one of the flat subjects", kFlatSubject, false},
      {"any other subject", kPlainSubject, true},
      {"a subject with a course", kCourseSubject, true},
  };
  // One dispatcher serves every case, so it has to follow each change of the subject and not just
  // the one it started with. showsKnowledgePointTree() is given the same subject directly and must
  // agree. Without a subject both settle on the flat form.
  KnowledgePointPracticeDispatcherPageModel dispatcher(container, &router);
  for (const Case& c : cases) {
    subject->set(c.subject);
    EXPECT_EQ(dispatcher.useTree(), c.tree) << c.name;
    EXPECT_EQ(showsKnowledgePointTree(c.subject), c.tree) << c.name;
  }
}

TEST(KnowledgePointLoadMessage, AFailedConnectionIsToldApartFromOtherFailures) {
  // The auto parameter keeps each error's own type inside the exception pointer. A parameter of a
  // common base class would cut the errors down to that base, and the cases could no longer be
  // told apart.
  const auto failure = [](auto error) { return std::make_exception_ptr(error); };
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool network;
  };
  // The host lookup is a plain AppError marked by nothing but its text, and still has to count as
  // a network failure. A refusal by the server and a malformed reply both mean that the server was
  // reached, so they get the general text.
  const std::vector<Case> cases = {
      {"a socket failure", failure(SocketError(QStringLiteral("Connection refused"))), true},
      {"a failed host lookup", failure(AppError(QStringLiteral("Failed host lookup: 'api.example'"))), true},
      {"a refused connection", failure(ApiError(ApiError::Kind::ConnectionError, {"POST", "/v1/x"})), true},
      {"a refusal by the server", failure(ServiceError(QStringLiteral("服务维护中"))), false},
      {"a reply of the wrong kind", failure(std::invalid_argument("not a list")), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(knowledgePointLoadMessage(c.error),
              c.network ? QStringLiteral("网络连接失败，请检查网络设置") : QStringLiteral("数据加载出错，请稍后重试"))
        << c.name;
  }
}

}  // namespace
}  // namespace pellbrook
