/*
 * Runs the practice filter page's model against a scripted HTTP server and a real router. open()
 * builds a container whose API services use the fixture's client, creates the page and waits until
 * its history has left "loading". Tests then set the filter, call start() or retry(), and check
 * three outputs: the requests the server recorded, the page the router shows and the messages
 * gathered in snackBars. The replies are fixture members, so a test changes what the server says
 * by assigning them before the call that fetches them.
 */
#include "ui/pages/ai_practice/ai_practice_page_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/api_service.h"
#include "data/storage/subject_providers.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace ai_practice_page_test {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kIdsPath = QStringLiteral("/v1/questions/ai-practice-question-ids");
const QString kListPath = QStringLiteral("/v1/exams/exam/history-filtered");

class AiPracticePageModelTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    // The handlers read idsReply and listReply at request time through this, so a new value takes
    // effect from the next request on.
    server->on("POST", kIdsPath, [this](const RecordedRequest&) { return idsReply; });
    server->on("GET", kListPath, [this](const RecordedRequest&) { return listReply; });
    server->on("GET", "/v1/exams/detail-optimized/:examId", [this](const RecordedRequest& r) {
      const QString id = r.param("examId");
      // The id "broken" stands for an attempt whose detail cannot be loaded. Other ids get two
      // answers, one right and one wrong, out of ten questions.
      if (id == QLatin1String("broken")) return ScriptedReply::authError(QStringLiteral("boom"), 500);
      return ScriptedReply::ok(Json{
          {"exam", Json{{"totalQuestions", 10}}},
          {"answers", Json::array({Json{{"questionId", "q1"}, {"result", 1}}, Json{{"questionId", "q2"}, {"result", 0}}})}});
    });
  }

  void TearDown() override {
    // The page goes first because it was given the router's address and the container; both must
    // outlive it.
    page.reset();
    router.dispose();
    if (container) container->dispose();
    ApiTestFixture::TearDown();
  }

  // Pass std::nullopt for a user who has chosen no subject. The default is a subject below the
  // senior level, which has no essay type.
  AiPracticeFilterPageModel& open(std::optional<Subject> subject = Subject{"s1", "中级 软件设计师", 1}) {
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        examApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ExamApiService>(*c); }),
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }),
        questionsApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<QuestionsApiService>(*c); }),
        currentSubjectProvider.overrideWith(
            [subject](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(subject); }),
        fixedUserDataOwner(QStringLiteral("u1"))});
    page = std::make_unique<AiPracticeFilterPageModel>(container, &router);
    // Connected after construction, so snackBars holds what the page says from here on.
    QObject::connect(page.get(), &PageModel::message, [this](const QString& text) { snackBars << text; });
    EXPECT_TRUE(test::waitUntil([&] { return page->status() != QLatin1String("loading"); }));
    return *page;
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable(), QStringLiteral("/ai_practice_filter")};
  std::unique_ptr<AiPracticeFilterPageModel> page;
  // Mixed on purpose: the number 2 must come out as the text "2" and the blank id must be dropped,
  // leaving q1 and 2.
  ScriptedReply idsReply = ScriptedReply::ok(Json{{"questionIds", Json::array({"q1", 2, ""})}});
  ScriptedReply listReply = ScriptedReply::ok(Json::array());
  QStringList snackBars;
};

TEST_F(AiPracticePageModelTest, StartSendsTheFilterAndOpensOnePracticeForADoubleTap) {
  auto& vm = open();
  EXPECT_EQ(vm.typeChoices().size(), 3) << "no essays below the senior level";
  vm.setKeyword("  WBS ");
  vm.setQuestionState(1);
  // The argument is a position in typeChoices(), where 0 means all types. The value sent is one
  // lower: choice 1 goes out as questionType 0.
  vm.setQuestionType(1);
  vm.setQuantity(35);
  EXPECT_EQ(vm.quantityText(), "35题");
  vm.start();
  // The second call comes while the first is still waiting for its ids; the request count of 1
  // below shows that it was ignored.
  vm.start();
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QLatin1String("PracticePage"); }));
  EXPECT_EQ(server->requestCount(kIdsPath), 1);
  const Json sent = server->requests(kIdsPath).front().body;
  // Compares the serialized text, so the order of the keys counts as well as their values. The
  // keyword has lost its outer spaces.
  EXPECT_EQ(sent.dump(), R"({"subjectId":"s1","keyWord":"WBS","questionState":1,"questionType":0,"questionQuantity":35})");
  const nav::PageSpec practice = router.visiblePage();
  EXPECT_EQ(practice.arguments.value("questionIds").toStringList(), (QStringList{"q1", "2"}));
  EXPECT_EQ(practice.arguments.value("title").toString(), "智能练题");
  EXPECT_EQ(practice.arguments.value("action").toString(), "ai_practice");
  EXPECT_EQ(practice.arguments.value("loadState").toInt(), 1);
  vm.start();  // under the practice screen: still one
  EXPECT_EQ(router.rootPages().size(), 2);

  // Back from the practice: the list is fetched again, and a new start works.
  const int lists = server->requestCount(kListPath);
  // The count was taken before the pop, so the wait can tell the new fetch from the earlier ones.
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kListPath) > lists; }));
  // A start is ignored while another is under way, so the next one waits until the flag has
  // cleared.
  ASSERT_TRUE(test::waitUntil([&] { return !vm.starting(); }));
  vm.start();
  ASSERT_TRUE(test::waitUntil([&] { return router.rootPages().size() == 2; }));
  EXPECT_EQ(server->requestCount(kIdsPath), 2);
}

TEST_F(AiPracticePageModelTest, StartFailures) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"refused with a message", ScriptedReply::refuse(QStringLiteral("今日次数已用完")), "今日次数已用完"},
      {"no match", ScriptedReply::ok(Json{{"questionIds", Json::array({"", ""})}}), "没有匹配的题目"},
      {"ids that are not a list", ScriptedReply::ok(Json{{"questionIds", "q1"}}), "加载题目失败: 操作失败，请稍后重试"},
      {"server error", ScriptedReply::authError(QStringLiteral("x"), 503), "加载题目失败: 服务暂时不可用，请稍后重试"},
  };
  // One page serves all the cases, so each case also shows that the failure before it left start()
  // usable.
  auto& vm = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    idsReply = c.reply;
    // Emptied before the start, or the wait below would end at once on the previous case's
    // message.
    snackBars.clear();
    vm.start();
    ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
    EXPECT_EQ(snackBars.last(), QString::fromUtf8(c.message));
    EXPECT_EQ(router.visiblePage().page, "AiPracticeFilterPage");
    EXPECT_FALSE(vm.starting());
  }
}

TEST_F(AiPracticePageModelTest, WithoutASubjectNothingIsSent) {
  auto& vm = open(std::nullopt);
  vm.start();
  // Read without waiting: the refusal has to be given inside start() itself, before any request.
  EXPECT_EQ(snackBars, QStringList{"请先选择科目"});
  EXPECT_EQ(server->requestCount(kIdsPath), 0);
  EXPECT_EQ(vm.status(), "empty");
}

TEST_F(AiPracticePageModelTest, SeniorSubjectsOfferEssays) {
  auto& vm = open(Subject{"s2", "高级 系统架构设计师", 2});
  ASSERT_EQ(vm.typeChoices(), (QStringList{"全部", "选择", "案例", "论文"}));
  vm.setQuestionType(3);
  // Position 3, the essays, becomes questionType 2 by the same shift of one.
  EXPECT_EQ(vm.request("s2").questionType, 2);
}

// Two attempts have a detail with 1 of 2 answers right; the third has no detail and falls back to
// its score of 7/50. Answered is 2 + 2 + 7 = 11 and right is 1 + 1 = 2. The accuracy is 2 of 4, or
// 50.0%, because the attempt without a detail stays out of it; 2 of 11 would give 18.2%.
TEST_F(AiPracticePageModelTest, HistoryCountsEachAttemptFromItsDetail) {
  listReply = ScriptedReply::ok(Json::array(
      {Json{{"Id", "a1"}, {"ObjectName", "智能练题V2"}, {"StartTime", "2026-03-07T09:05:00"}, {"Score", "2/10"}},
       Json{{"Id", "broken"}, {"ObjectName", "智能练题"}, {"Score", "7/50"}},
       Json{{"Id", "a2"}, {"ObjectName", "智能练题"}, {"StartTime", "2026-03-08T10:00:00"}, {"Score", "0/10"}}}));
  auto& vm = open();
  ASSERT_EQ(vm.status(), "ready");
  const QVariantList rows = vm.entries();
  ASSERT_EQ(rows.size(), 3);
  // Rows run from the newest start time to the oldest, not in the server's order, and the one
  // without a start time comes last.
  EXPECT_EQ(rows[0].toMap().value("id").toString(), "a2");
  // The server's name for this attempt ends in "V2", which the row leaves out.
  EXPECT_EQ(rows[1].toMap().value("title").toString(), "智能练题");
  EXPECT_EQ(rows[1].toMap().value("timeText").toString(), "03月07日 09:05");
  EXPECT_EQ(rows[1].toMap().value("accuracyText").toString(), "50.0% (1/2)");
  const QVariantMap broken = rows[2].toMap();
  EXPECT_EQ(broken.value("timeText").toString(), "时间未知") << "no start time is not now";
  EXPECT_EQ(broken.value("progressText").toString(), "7/50");
  EXPECT_EQ(broken.value("accuracyText").toString(), "暂无法获取");
  EXPECT_EQ(vm.stats().value("attempts").toString(), "3");
  EXPECT_EQ(vm.stats().value("answered").toString(), "11");
  EXPECT_EQ(vm.stats().value("right").toString(), "2");
  EXPECT_EQ(vm.stats().value("accuracyText").toString(), "50.0%");
  EXPECT_EQ(server->requests(kListPath).front().query.queryItemValue("type"), "ai");

  // A failed list shows the failure with its retry, not "no attempts".
  listReply = ScriptedReply::refuse(QStringLiteral("服务繁忙"));
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == QLatin1String("error"); }));
  EXPECT_EQ(vm.errorText(), "服务繁忙");
  // After a failed fetch the figures turn to a dash, so that neither the old 3 nor a zero passes
  // for a result.
  EXPECT_EQ(vm.stats().value("attempts").toString(), "—");
}

}  // namespace ai_practice_page_test
}  // namespace pellbrook
