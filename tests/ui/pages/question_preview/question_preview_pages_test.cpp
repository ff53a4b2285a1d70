/*
 * Follows a finished exam attempt from the server's raw answers to the pages that show it. The
 * first two tests call plain functions: answer maps become verdicts, and answers joined with local
 * questions become a review with counts, accuracy, title and subject. The later tests build page
 * models over a scratch question bank and a scripted server, wait until each leaves its loading
 * status, then read its texts and follow the routes it opens. The models load as soon as they are
 * constructed, so the bank, the overrides and the reply must be ready before one is built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/question_preview/exam_attempt_review.h"
#include "ui/pages/question_preview/exam_attempt_review_page_model.h"
#include "ui/pages/question_preview/question_group_review_page_model.h"
#include "ui/pages/question_preview/single_question_preview_page_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

ExamAttemptAnswer::Verdict verdictFor(const Json& map) { return ExamAttemptAnswer::fromMap(map).verdict; }

TEST(ExamAttemptAnswerReading, TheVerdictAndFieldsAreReadLeniently) {
  using Verdict = ExamAttemptAnswer::Verdict;
  struct Case {
    const char* what;
    Json map;
    Verdict verdict;
  };
  // A null result counts as absent and lets isright or IsRight decide. An empty map reads as Wrong
  // rather than Unmarked, so an answer without any mark still weighs on the accuracy; only an
  // explicit 2 keeps it out.
  const std::vector<Case> cases{
      {"result 1", Json{{"result", 1}}, Verdict::Right},
      {"result true", Json{{"result", true}}, Verdict::Right},
      {"the text True in any case", Json{{"result", "True"}}, Verdict::Right},
      {"result 0", Json{{"result", 0}}, Verdict::Wrong},
      {"the text false", Json{{"result", "false"}}, Verdict::Wrong},
      {"an essay answer is not marked", Json{{"result", 2}}, Verdict::Unmarked},
      {"no result: isright", Json{{"isright", 1}}, Verdict::Right},
      {"a null result gives way to IsRight", Json{{"result", nullptr}, {"IsRight", true}}, Verdict::Right},
      {"nothing", Json::object(), Verdict::Wrong},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictFor(c.map), c.verdict) << c.what;

  // The field names come in several spellings and casings, and the answer text may be under
  // MyAnswer, myanswer or content.
  const auto answer = ExamAttemptAnswer::fromMap(Json{{"QuestionId", "q9"}, {"MyAnswer", "B"}});
  EXPECT_EQ(answer.questionId, QStringLiteral("q9"));
  EXPECT_EQ(answer.content, QStringLiteral("B"));
  const auto numeric = ExamAttemptAnswer::fromMap(Json{{"questionid", 12}, {"myanswer", "AC"}});
  // A numeric id turns into text, so it can be matched against the string ids of local questions.
  EXPECT_EQ(numeric.questionId, QStringLiteral("12"));
  EXPECT_EQ(numeric.content, QStringLiteral("AC"));
  // Answers that name no question are dropped.
  EXPECT_EQ(readExamAttemptAnswers(Json::array({Json{{"content", "A"}}, Json{{"questionId", "q1"}}})).size(), 1u);
  // A value that is no array gives an empty list instead of an exception.
  EXPECT_TRUE(readExamAttemptAnswers(Json("not a list")).empty());
}

// Sets only the id and the subject, which is what the review needs here: the id to match an answer
// and the subject as a fallback for the attempt's own.
Question questionOf(const char* id, const char* subject) {
  Question q;
  q.setId(QString::fromLatin1(id));
  q.setSubjectid(QString::fromLatin1(subject));
  return q;
}

TEST(ExamAttemptReviewBuilding, SummaryAccuracySubjectAndTitle) {
  const std::map<QString, Question> local{{"q1", questionOf("q1", "s-local")}, {"q2", questionOf("q2", "s-local")},
                                          {"q3", questionOf("q3", "s-local")}};
  // The answer for "gone" has no local question and is dropped before anything is counted. That
  // leaves two right out of three, 2 / 3 = 66.7%; counting it would give 3 / 4 = 75%.
  const auto answers = readExamAttemptAnswers(Json::array({Json{{"questionId", "q1"}, {"result", 1}},
                                                           Json{{"questionId", "gone"}, {"result", 1}},
                                                           Json{{"questionId", "q2"}, {"result", 0}},
                                                           Json{{"questionId", "q3"}, {"result", "true"}}}));
  // The attempt's objectName wins over the page title passed last, which is only a fallback.
  const auto review = buildExamAttemptReview(Json{{"SubjectId", "  "}, {"objectName", "第一章"}}, answers, local, "页面");
  EXPECT_EQ(review.entries.size(), 3u);
  EXPECT_EQ(review.rightCount, 2);
  EXPECT_EQ(review.accuracyText(), QStringLiteral("66.7%"));
  // A blank SubjectId and no subjectId: the first entry's question says.
  EXPECT_EQ(review.subjectId, QStringLiteral("s-local"));
  EXPECT_EQ(review.summaryTitle, QStringLiteral("第一章"));
  // The ids keep the order of the answers, with the dropped one leaving no gap.
  EXPECT_EQ(review.questionIds(), (QStringList{"q1", "q2", "q3"}));

  // With no local questions there are no entries, and the accuracy must not divide by zero: it is
  // a plain "0%" without a decimal. The blank page title is passed over as well, so the fixed
  // heading is used.
  const auto none = buildExamAttemptReview(Json{{"subjectId", "s9"}}, answers, {}, "  ");
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.accuracyText(), QStringLiteral("0%"));
  EXPECT_EQ(none.summaryTitle, QStringLiteral("历史记录"));
  EXPECT_EQ(none.subjectId, QStringLiteral("s9"));

  // An essay answer counts neither as right nor as wrong.
  const auto essay = buildExamAttemptReview(
      Json::object(),
      readExamAttemptAnswers(Json::array({Json{{"questionId", "q1"}, {"result", 1}}, Json{{"questionId", "q2"}, {"result", 2}}})),
      local, "论文");
  // The essay stays listed, but the accuracy divides by marked answers only: 1 right of 1 marked
  // is 100.0%, where dividing by both entries would give 50%.
  EXPECT_EQ(essay.entries.size(), 2u);
  EXPECT_EQ(essay.accuracyText(), QStringLiteral("100.0%"));
  EXPECT_EQ(essay.summaryTitle, QStringLiteral("论文"));
}

// Options are stored as JSON text and titles as HTML, so the models have to parse the one and
// strip the tags of the other. q3 has neither options nor a right answer, which covers the NULL
// columns.
const char* kPreviewBank = R"SQL(
  INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1);
  INSERT INTO Question (id, title, content, type, subjectid, rightanswer) VALUES
    ('q1', '<p>第一题</p>', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 's1', 'B'),
    ('q2', '<p>第二题</p>', '[{"key":"A","content":"丙"}]', 0, 's1', 'A'),
    ('q3', '<p>第三题</p>', NULL, 2, 's1', NULL);
)SQL";

// Puts real SQLite services on a scratch bank and the exam service on the scripted server into one
// container, so the page models run with their real data code.
class QuestionPreviewPagesTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    test::writeQuestionBank(path, QString::fromUtf8(kPreviewBank));
    db = test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
    // The exam service is built on demand from the base fixture's client through the captured
    // this, so the container has to be disposed before the base is torn down.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(questionServiceProvider, std::make_shared<QuestionServiceSqlite>(db)),
        state::overrideWithValue(answerServiceProvider, std::make_shared<AnswerServiceSqlite>(db)),
        examApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<ExamApiService>(*client); })});
    router = std::make_unique<AppRouter>(buildRouteTable(), QStringLiteral("/"));
    // The handler reads detail when a request arrives, not when it is registered, so a test can
    // swap the reply later.
    server->on("GET", "/v1/exams/detail-optimized/:examId", [this](const RecordedRequest&) { return detail; });
  }
  void TearDown() override {
    container->dispose();
    router.reset();
    ApiTestFixture::TearDown();
  }

  // Any status but "loading" ends the wait, "error" included, so a test still has to check which
  // one it got.
  template <class Model>
  void waitLoaded(Model& model) {
    EXPECT_TRUE(test::waitUntil([&] { return model.status() != QStringLiteral("loading"); }));
  }

  test::DataFolderFixture folder;
  // Initialised from folder, which must therefore stay declared above it.
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<state::Container> container;
  std::unique_ptr<AppRouter> router;
  // q2 comes before q1, the reverse of the bank's order, and one answer names a question the bank
  // lacks. Tests can thus tell the attempt's order from the bank's and see that the unknown one is
  // left out.
  ScriptedReply detail = ScriptedReply::ok(
      Json{{"exam", Json{{"subjectId", "s1"}, {"objectName", "第二章"}}},
           {"answers", Json::array({Json{{"questionId", "q2"}, {"result", 0}, {"content", "A"}},
                                    Json{{"questionId", "q1"}, {"result", 1}, {"content", "B"}},
                                    Json{{"questionId", "missing"}, {"result", 1}}})}});
};

TEST_F(QuestionPreviewPagesTest, TheAttemptReviewShowsTheAnsweredLocalQuestions) {
  ExamAttemptReviewPageModel review(container, router.get(), "e1", "章节", "章节单题练习");
  waitLoaded(review);
  ASSERT_EQ(review.status(), QStringLiteral("ready")) << review.errorText().toStdString();
  EXPECT_EQ(server->requests("/v1/exams/detail-optimized/e1").size(), 1);
  EXPECT_EQ(review.summaryTitle(), QStringLiteral("第二章"));
  // The answer for "missing" is marked right but enters neither number: q2 wrong and q1 right make
  // 1 / 2 = 50.0%.
  EXPECT_EQ(review.summaryLine(), QStringLiteral("本次已做 2 题，答对 1 题，正确率 50.0%。"));
  EXPECT_EQ(review.practiceLabel(), QStringLiteral("练本次已做题（2）"));
  const QVariantList entries = review.entries();
  ASSERT_EQ(entries.size(), 2);
  // The first entry is q2, so the list follows the attempt and not the bank.
  EXPECT_EQ(entries[0].toMap().value("verdictText").toString(), QStringLiteral("答错"));
  EXPECT_EQ(entries[0].toMap().value("text").toString(), QStringLiteral("第二题"));
  EXPECT_EQ(entries[1].toMap().value("answer").toString(), QStringLiteral("B"));

  review.practise();
  EXPECT_EQ(router->path(), QStringLiteral("/practice_session"));
  // Practising pushed a page; it is popped so that the entry opens from the review again.
  router->pop();
  // The index counts from 0 and the title from 1, so entry 1 is headed 第2题. The heading starts
  // with the attempt's own name, not the "章节" given to the model.
  review.openEntry(1);
  const auto shown = router->visiblePage();
  EXPECT_EQ(shown.page, QStringLiteral("SingleQuestionPreviewPage"));
  EXPECT_EQ(shown.arguments.value("questionId").toString(), QStringLiteral("q1"));
  EXPECT_EQ(shown.arguments.value("title").toString(), QStringLiteral("第二章 · 第2题"));
  EXPECT_EQ(shown.arguments.value("practiceTitle").toString(), QStringLiteral("章节单题练习"));
}

TEST_F(QuestionPreviewPagesTest, ARefusedAttemptSaysWhy) {
  struct Case {
    ScriptedReply reply;
    const char* text;
  };
  // The server's message is put after the prefix when there is one; a bare success of false gets a
  // stock reason instead.
  const std::vector<Case> cases{
      {ScriptedReply::refuse(QStringLiteral("练题记录不存在")), "加载历史详情失败：练题记录不存在"},
      {ScriptedReply::plain(Json{{"success", false}}), "加载历史详情失败：获取历史详情失败"},
  };
  for (const Case& c : cases) {
    // Must come before the model is built, since building it sends the request.
    detail = c.reply;
    ExamAttemptReviewPageModel review(container, router.get(), "e1", "章节", "章节单题练习");
    waitLoaded(review);
    EXPECT_EQ(review.status(), QStringLiteral("error"));
    EXPECT_EQ(review.errorText(), QString::fromUtf8(c.text));
    EXPECT_FALSE(review.canPractise());
  }
}

TEST_F(QuestionPreviewPagesTest, TheSinglePreviewShowsTheQuestionOrSaysItIsMissing) {
  SingleQuestionPreviewPageModel preview(container, router.get(), "q1", "题目详情", "消息中的题目");
  waitLoaded(preview);
  ASSERT_EQ(preview.status(), QStringLiteral("ready"));
  EXPECT_EQ(preview.typeText(), QStringLiteral("选择题"));
  EXPECT_EQ(preview.rightAnswer(), QStringLiteral("B"));
  // The right flags come from comparing each option's key with the stored answer "B", so A is
  // false and B is true.
  ASSERT_EQ(preview.options().size(), 2);
  EXPECT_FALSE(preview.options()[0].toMap().value("right").toBool());
  EXPECT_TRUE(preview.options()[1].toMap().value("right").toBool());
  preview.practise();
  EXPECT_EQ(router->path(), QStringLiteral("/practice_session"));

  // An id the bank does not hold ends in the error status with a prefixed reason, not in an empty
  // preview.
  SingleQuestionPreviewPageModel missing(container, router.get(), "nowhere", "题目详情", "消息中的题目");
  waitLoaded(missing);
  EXPECT_EQ(missing.status(), QStringLiteral("error"));
  EXPECT_TRUE(missing.errorText().startsWith(QStringLiteral("加载题目失败："))) << missing.errorText().toStdString();
}

// Two of the five ids are in the bank. The rows show those two, while the practice label counts
// all five ids it was given.
TEST_F(QuestionPreviewPagesTest, AGroupListsWhatTheBankHoldsAndPractisesEveryId) {
  QuestionGroupReviewPageModel group(container, router.get(), "草稿分组",
                                     {"q3", "x1", "q1", "x2", "x3"}, "草稿纸分组练习");
  waitLoaded(group);
  ASSERT_EQ(group.status(), QStringLiteral("ready"));
  EXPECT_EQ(group.rows().size(), 2);
  EXPECT_EQ(group.practiceLabel(), QStringLiteral("练本组题（5）"));
  group.practise();
  // The model is given no subject; s1 is the subject of the questions found.
  EXPECT_EQ(router->visiblePage().arguments.value("subjectId").toString(), QStringLiteral("s1"));
  router->pop();
  group.openRow(1);
  // The number is the row's place among the questions shown, not its place in the id list, where
  // neither q3 nor q1 is second.
  EXPECT_EQ(router->visiblePage().arguments.value("title").toString(), QStringLiteral("草稿分组 · 第2题"));
}

}  // namespace
}  // namespace pellbrook
