/*
 * Follows the book of wrong answers from the server's reply to the groups shown on a page. The
 * first tests call the grouping and the reply reader directly; the fixture's tests then read the
 * provider, which fetches the IDs page by page, looks the questions up in the local bank and
 * groups them by paper, knowledge point or chapter. A failed fetch has to stay distinguishable
 * from an empty book throughout.
 */
#include "data/areas/wrong_answers/wrong_answers_providers.h"

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/areas/question_groups/question_grouping.h"
#include "data/areas/wrong_answers/wrong_answers_service.h"
#include "support/question_collections_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;

// Used both to script replies and to count requests, so the two always refer to the same route.
const QString kBookPath = QStringLiteral("/v1/answers/answer/wrong-questions");

// The paper is optional because no value and an empty string are treated differently: the first
// leaves the question out, the second puts it in a group with an empty key.
Question paperQuestion(const char* id, std::optional<QString> paper) {
  Question q;
  q.setId(QString::fromLatin1(id));
  q.setTestpaperid(std::move(paper));
  return q;
}

TEST(WrongAnswerGroupingTest, LargestGroupFirstEqualCountsInArrivalOrderQuestionsWithoutAColumnLeftOut) {
  struct Case {
    const char* name;
    std::vector<Question> questions;
    std::vector<std::pair<QString, QStringList>> groups;  // key, question ids
  };
  // Groups are sorted by size, largest first. On a tie the group whose first question came earlier
  // leads: with B, A, A, B both have two, and B stays ahead because question 1 belongs to it.
  const std::vector<Case> cases = {
      {"three of A before one of B",
       {paperQuestion("1", "B"), paperQuestion("2", "A"), paperQuestion("3", "A"), paperQuestion("4", "A")},
       {{"A", {"2", "3", "4"}}, {"B", {"1"}}}},
      {"two and two keep the order of their first question",
       {paperQuestion("1", "B"), paperQuestion("2", "A"), paperQuestion("3", "A"), paperQuestion("4", "B")},
       {{"B", {"1", "4"}}, {"A", {"2", "3"}}}},
      {"no paper: not shown; an empty id still forms a group",
       {paperQuestion("1", std::nullopt), paperQuestion("2", QString()), paperQuestion("3", "A")},
       {{"", {"2"}}, {"A", {"3"}}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    const auto groups = groupQuestions(c.questions, QuestionGrouping::testPaper);
    // Must stop the test on a mismatch, since the loop indexes the expected groups by the same
    // position.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].id, c.groups[i].first) << c.name;
      EXPECT_EQ(groups[i].questionIds, c.groups[i].second) << c.name;
      EXPECT_EQ(groups[i].count, c.groups[i].second.size()) << c.name;
    }
  }
}

TEST(WrongAnswerIdsTest, IdsAreReadAsTextAndARefusalIsAFailure) {
  // One number, one text, one entry without the field and one null: the number turns into "123"
  // and the last two are skipped.
  const Json reply = Json::parse(
      R"({"success":true,"data":{"wrongQuestions":[{"questionId":123},{"questionId":"q2"},{"other":1},{"questionId":null}]}})");
  EXPECT_EQ(readWrongQuestionIds(reply), (QStringList{"123", "q2"}));
  // A list that is missing or of another type reads as empty, as long as the reply itself is not a
  // refusal.
  EXPECT_TRUE(readWrongQuestionIds(Json::parse(R"({"success":true,"data":{"wrongQuestions":"none"}})")).isEmpty());
  EXPECT_TRUE(readWrongQuestionIds(Json::parse(R"({"success":true})")).isEmpty());
  // The refusal must throw and carry the server's message, so that the user isn't shown an empty
  // book instead.
  try {
    readWrongQuestionIds(Json::parse(R"({"success":false,"msg":"请先登录"})"));
    ADD_FAILURE() << "a refusal must not read as an empty book";
  } catch (const std::exception& e) {
    EXPECT_TRUE(errorText(e).contains(QStringLiteral("请先登录")));
  }
}

class WrongAnswersProviderTest : public test::QuestionCollectionsFixture {
 protected:
  // Read as a page would: while listened to (unwatched, a grouping is dropped).
  WrongAnswersState book(QuestionGrouping filter) {
    // The subscription is stored before waiting, which keeps the provider's state alive until
    // TearDown; the callback itself has nothing to do.
    watching.push_back(shared->listen(wrongAnswersProvider(filter), [](const auto&) {}));
    return test::waitFor(state::awaitFuture(*shared, wrongAnswersProvider(filter)));
  }

  // Writes each group as name:count, so one list comparison covers names, sizes and order.
  static QStringList titles(const WrongAnswersState& s) {
    QStringList t;
    for (const auto& g : s) t << QStringLiteral("%1:%2").arg(g.name).arg(g.count);
    return t;
  }

  void TearDown() override {
    // The subscriptions must end before the base class takes down what they listen to; as a member
    // of the derived class the vector would otherwise outlive that step.
    watching.clear();
    QuestionCollectionsFixture::TearDown();
  }

  std::vector<state::Subscription> watching;
};

TEST_F(WrongAnswersProviderTest, EveryGroupingNamesItsGroupsFromTheLocalBank) {
  // Six IDs are served, but "missing" is not in the bank, so papers and knowledge points add up to
  // 5 and chapters, without q6, to 4.
  serveWrongAnswerBook({"q4", "q1", "q6", "q2", "missing", "q3"});
  EXPECT_EQ(titles(book(QuestionGrouping::testPaper)),
            (QStringList{"2023年上半年 上午卷:3", "2024年上半年 上午卷:2"}));
  // k2 has no row of its own.
  EXPECT_EQ(titles(book(QuestionGrouping::knowledgePoint)), (QStringList{"进制转换:3", "未知知识点:2"}));
  // q6 has no chapter: it is not under any chapter.
  const auto chapters = book(QuestionGrouping::chapter);
  EXPECT_EQ(titles(chapters), (QStringList{"第一章 计算机组成:3", "第二章 数据结构:1"}));
  EXPECT_EQ(chapters[0].questionIds, (QStringList{"q1", "q2", "q3"}));
  EXPECT_EQ(chapters[0].id, QStringLiteral("c1"));
}

TEST_F(WrongAnswersProviderTest, TheWholeListIsReadPageAfterPage) {
  // The x IDs are unknown to the bank. With 20 to a page, x0 to x19 fill the first page, and x20
  // to x24 plus q1 make up the second, so q1 is found only if the second page is read.
  QStringList ids;
  for (int i = 0; i < 25; ++i) ids << QStringLiteral("x%1").arg(i);
  ids << "q1";  // the 26th, on the second page
  serveWrongAnswerBook(ids);
  const auto papers = book(QuestionGrouping::testPaper);
  EXPECT_EQ(titles(papers), (QStringList{"2023年上半年 上午卷:1"}));
  const auto requests = server->requests(kBookPath);
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].query.queryItemValue("pageIndex"), QStringLiteral("0"));
  EXPECT_EQ(requests[1].query.queryItemValue("pageIndex"), QStringLiteral("1"));
  EXPECT_EQ(requests[1].query.queryItemValue("pageSize"), QStringLiteral("20"));
  EXPECT_EQ(requests[1].query.queryItemValue("subjectId"), QStringLiteral("s1"));

  // A server that answers every page with the first one is not asked forever.
  server->clearRequests();
  // Now the second request brings the same 20 IDs again. Reading stops there, q1 never arrives,
  // and the book is empty after two requests.
  serveWrongAnswerBook(ids, /*ignorePaging=*/true);
  // Drops the result of the first half; the earlier subscription would otherwise keep it and no
  // new fetch would be made.
  shared->invalidate(wrongAnswersProvider(QuestionGrouping::testPaper));
  EXPECT_TRUE(book(QuestionGrouping::testPaper).empty());
  EXPECT_EQ(server->requests(kBookPath).size(), 2);
}

TEST_F(WrongAnswersProviderTest, AFailureIsAnErrorNotAnEmptyBookAndNoSubjectIsEmpty) {
  server->on("GET", kBookPath, [](const RecordedRequest&) { return test::unavailable(); });
  watching.push_back(shared->listen(wrongAnswersProvider(QuestionGrouping::chapter), [](const auto&) {}));
  // Polls until loading ends, as the error held in the state is what the test wants to look at.
  ASSERT_TRUE(test::waitUntil([&] { return !shared->read(wrongAnswersProvider(QuestionGrouping::chapter)).isLoading(); }));
  EXPECT_TRUE(shared->read(wrongAnswersProvider(QuestionGrouping::chapter)).hasError());

  // Without a subject the book is empty and nothing is asked of the server, so the count stays at
  // the one failed request.
  subject->set(std::nullopt);
  EXPECT_TRUE(book(QuestionGrouping::chapter).empty());
  EXPECT_EQ(server->requests(kBookPath).size(), 1);
}

}  // namespace
}  // namespace pellbrook
