// The native mock exam as a signed-in user sits it, against the dev server
// and through the app's own page models: a paper is started and answered (a
// question of several keys too), handed in, its result read, the entry page
// lists it, it is reviewed, continued with its choices, retaken and deleted.
#include <gtest/gtest.h>

#include <memory>

#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/mock_exam/mock_exam_page_model.h"
#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"
#include "ui/pages/mock_exam/mock_exam_result_page_model.h"

namespace pellbrook {
namespace mock_exam_flow_test {

const QString kPhone = QStringLiteral("13600000045");
const QString kPassword = QStringLiteral("mock-exam-pass-1");

// Keeps one page model for each of the three screens over the base fixture's container and router.
// The router decides which page is visible, but nothing builds its model automatically: a test
// navigates, waits for the route, then calls openAnswering() or openResult().
class MockExamFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    signUpAndSignIn(kPhone, kPassword);
    choose("sub-rs", "中级 软件设计师");
  }

  void TearDown() override {
    // The page models were given the container and the router's address, so they go before the
    // base fixture takes those down.
    answering.reset();
    result.reset();
    entry.reset();
    ChapterRoadFixture::TearDown();
  }

  // Builds the answering page from the visible route. Its examId argument tells a continued exam
  // from a new one, which carries none. The reference holds until answering is reset or this is
  // called again. The checks are EXPECT since a fatal assertion needs a function returning void.
  MockExamPracticePageModel& openAnswering() {
    EXPECT_EQ(router.visiblePage().page, QStringLiteral("MockExamPracticePage"));
    answering = std::make_unique<MockExamPracticePageModel>(
        container, &router, router.visiblePage().arguments.value("examId").toString());
    EXPECT_TRUE(test::waitUntil([&] { return answering->ready() && !answering->loading(); }));
    return *answering;
  }

  MockExamResultPageModel& openResult() {
    EXPECT_EQ(router.visiblePage().page, QStringLiteral("MockExamResultPage"));
    result = std::make_unique<MockExamResultPageModel>(container, &router,
                                                       router.visiblePage().arguments.value("examId").toString());
    // Waits only for loading to end, which may also be in an error, so a caller that needs the
    // result checks status() itself.
    EXPECT_TRUE(test::waitUntil([&] { return result->status() != QLatin1String("loading"); }));
    return *result;
  }

  // The right keys of a question on the paper.
  static QString rightKeysOf(const QVariantMap& question, const std::shared_ptr<MockExamSession>& session) {
    // Looks the question up by id in the session, since the answers depend on the bank's data. An
    // id not on the paper, or a question without a key, gives an empty string.
    for (const SessionQuestion& q : session->state().questions) {
      if (q.question.id() == question.value("id").toString()) return q.question.rightanswer().value_or(QString());
    }
    return {};
  }

  std::unique_ptr<MockExamPageModel> entry;
  std::unique_ptr<MockExamPracticePageModel> answering;
  std::unique_ptr<MockExamResultPageModel> result;
};

TEST_F(MockExamFlowTest, AnExamIsSatHandedInListedContinuedRetakenAndDeleted) {
  router.go("/question_bank/mock_exam");
  entry = std::make_unique<MockExamPageModel>(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return devServer && entry->hasSubject(); }));
  // An empty history looks the same before and after loading, so there is no condition to wait
  // for; the pause gives a wrong entry time to appear.
  QTest::qWait(100);
  EXPECT_TRUE(entry->history().isEmpty());

  entry->startExam();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  auto& page = openAnswering();
  const QVariantList questions = page.questions();
  // The expected size is counted in the seed bank itself, so the test follows the data. A question
  // counts when it has a chapter or a knowledge point; IFNULL treats a missing one like an empty
  // one.
  const Json counted = devServer->seedBank().rows(
      "SELECT COUNT(*) AS n FROM Question WHERE subjectid = 'sub-rs' AND type = 0 "
      "AND (IFNULL(chapterid, '') <> '' OR IFNULL(knowledgepointid, '') <> '')");
  const int choice = counted[0]["n"].get<int>();
  // Three questions get answered below, and at least one must remain unanswered.
  ASSERT_GT(choice, 3);
  ASSERT_LE(choice, 70);
  ASSERT_EQ(questions.size(), choice) << "the subject's classified choice questions, no tail chapter";
  auto session = container->read(mockExamSessionProvider(QString()));

  // One right, one wrong, and a question of several keys right.
  const QVariantMap first = questions[0].toMap();
  page.selectAnswer(first.value("id").toString(), rightKeysOf(first, session));
  const QVariantMap second = questions[1].toMap();
  const QString secondRight = rightKeysOf(second, session);
  // Any choice other than the right one: "B" when the key is "A", otherwise "A".
  page.selectAnswer(second.value("id").toString(), secondRight == "A" ? "B" : "A");
  QVariantMap several;
  for (const QVariant& q : questions) {
    // No break, so the last such question is taken. It has to differ from the two answered above,
    // or the count of three answered would not come out.
    if (q.toMap().value("severalKeys").toBool()) several = q.toMap();
  }
  ASSERT_FALSE(several.isEmpty());
  const QString severalKeys = rightKeysOf(several, session);
  ASSERT_GE(severalKeys.size(), 2);
  // Keys are chosen one by one, as by tapping. A key such as "AC" takes two calls but counts as
  // one answered question.
  for (const QChar key : severalKeys) page.selectAnswer(several.value("id").toString(), key);
  EXPECT_EQ(page.countsText(), QStringLiteral("已答: 3  未答: %1").arg(choice - 3));
  // Each tick stands for one second, so the clock moves by 75 without waiting. This is the
  // 00:01:15 found on continuing.
  for (int i = 0; i < 75; ++i) page.tick();

  page.askSubmit();
  page.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.location().startsWith("/question_bank/mock_exam/result/"); }));
  // A new exam's id is first seen here, as the last part of the result route.
  const QString examId = router.location().section('/', -1);
  auto& shown = openResult();
  ASSERT_EQ(shown.status(), "ready") << shown.errorText().toStdString();
  EXPECT_EQ(shown.total(), choice) << "every question of the paper";
  EXPECT_EQ(shown.correct(), 2);
  // Unanswered questions count as wrong. With 10 questions: 2 right, 8 wrong, and 7 of those 8
  // unanswered.
  EXPECT_EQ(shown.wrong(), choice - 2) << "the unanswered ones are not right";
  EXPECT_EQ(shown.unansweredText(), QStringLiteral("其中 %1 题未作答").arg(choice - 3));
  ASSERT_EQ(shown.tiles().size(), choice);
  EXPECT_EQ(shown.tiles()[0].toMap().value("state"), "right") << "tile 1 is the paper's first question";
  EXPECT_EQ(shown.tiles()[1].toMap().value("state"), "wrong");

  // Back: the result and the answering page close, the entry page lists the exam.
  shown.back();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam"; }));
  ASSERT_TRUE(test::waitUntil([&] { return entry->history().size() == 1; }));
  const QVariantMap listed = entry->history().first().toMap();
  EXPECT_EQ(listed.value("id"), examId);
  EXPECT_EQ(listed.value("title"), "模拟考试");
  // Progress counts answered questions, not right ones: 3, although only 2 were right.
  EXPECT_EQ(listed.value("progress"), QStringLiteral("进度 3/%1").arg(choice));

  entry->review(examId);
  EXPECT_EQ(router.visiblePage().page, "ExamAttemptReviewPage");
  EXPECT_EQ(router.visiblePage().arguments.value("examId"), examId);
  // The review was pushed on top of the entry page, so one pop returns to it.
  router.pop();

  // Continued: the same paper with its choices.
  answering.reset();
  result.reset();
  entry->continueExam(examId);
  // The id travels in the query here, and openAnswering() hands it to the model, which then loads
  // the saved exam instead of a new paper.
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice?examId=" + examId; }));
  auto& resumed = openAnswering();
  EXPECT_EQ(resumed.questions().size(), choice);
  EXPECT_EQ(resumed.countsText(), QStringLiteral("已答: 3  未答: %1").arg(choice - 3));
  EXPECT_EQ(resumed.elapsedText(), "00:01:15") << "the clock carries on from the time spent";
  // Handed in again: the same exam, its start where it was, the time spent added up.
  for (int i = 0; i < 5; ++i) resumed.tick();
  resumed.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/result/" + examId; }));
  const Json savedAgain = post("/v1/exams/exam/detail", Json{{"examId", toStd(examId)}});
  // 75 seconds from the first sitting and 5 from the second. 5 would mean the time was
  // overwritten.
  EXPECT_EQ(savedAgain["exam"]["Duration"], 80);
  router.go("/question_bank/mock_exam");
  answering.reset();
  result.reset();
  // Loads the list again. Still one entry: handing in a continued exam updates its record and adds
  // none.
  entry->retry();
  ASSERT_TRUE(test::waitUntil([&] { return entry->history().size() == 1; }));
  EXPECT_EQ(entry->history().first().toMap().value("time"), listed.value("time")) << "the record keeps its time";

  // Retaken from the result page: a new paper under a new id.
  router.push("/question_bank/mock_exam/result/" + examId);
  openResult().retake();
  // Compared in full: an examId in the query would mean the old exam was being continued.
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  auto& again = openAnswering();
  EXPECT_EQ(again.countsText(), QStringLiteral("已答: 0  未答: %1").arg(choice));
  // A paper without a single answer can be handed in too.
  again.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.location().startsWith("/question_bank/mock_exam/result/"); }));
  EXPECT_NE(router.location().section('/', -1), examId);
  router.go("/question_bank/mock_exam");
  answering.reset();
  result.reset();

  entry->askDelete(examId);
  entry->confirmDelete();
  // Waits for this id to vanish rather than for a size, so that deleting the wrong exam cannot
  // pass.
  ASSERT_TRUE(test::waitUntil([&] {
    for (const QVariant& row : entry->history()) {
      if (row.toMap().value("id") == examId) return false;
    }
    return true;
  }));
  EXPECT_EQ(entry->history().size(), 1) << "the retaken exam stays";
}

// Talks to the routes directly, without page models, to pin down the stored form of an exam that
// was saved with known values.
TEST_F(MockExamFlowTest, TheDevServerReadsASavedExamBack) {
  const Json body = Json{{"examId", "e-dev"}, {"subjectId", "sub-rs"}, {"objectName", "模拟考试V2"},
                         {"startTime", "2026-01-01T08:00:00.000"}, {"endTime", "2026-01-01T08:10:00.000"},
                         {"totalQuestions", 3}, {"questionIds", Json::array({"q0001", "q0002", "q0003"})},
                         {"answers", Json::array({{{"id", "a1"}, {"questionId", "q0002"}, {"content", "B"}, {"result", 1}}})},
                         {"action", "mock_exam"}};
  EXPECT_EQ(post("/v1/exams/save-optimized", body)["success"], true);
  EXPECT_EQ(post("/v1/exams/save-optimized", body)["success"], true) << "sent again: the same exam";
  const Json detail = post("/v1/exams/exam/detail", Json{{"examId", "e-dev"}});
  // The question ids come back as one comma-separated text in the order they were sent.
  EXPECT_EQ(detail["exam"]["doSeri"], "q0001,q0002,q0003");
  const Json answers = post("/v1/answers/answer/list-by-exam", Json{{"examId", "e-dev"}});
  ASSERT_EQ(answers["answers"].size(), 1u);
  EXPECT_EQ(answers["answers"][0]["questionId"], "q0002");
  const Json full = get("/v1/exams/detail-optimized/e-dev");
  EXPECT_EQ(full["answers"].size(), 1u);
  const Json history = get("/v1/exams/exam/history?subjectId=sub-rs");
  // The exam was saved twice under one id, yet the history holds it once.
  ASSERT_EQ(history["data"].size(), 1u);
  // One right answer out of totalQuestions, not out of the single question answered.
  EXPECT_EQ(history["data"][0]["Score"], "1/3");
  // An unknown id is answered with success false.
  EXPECT_EQ(post("/v1/exams/exam/detail", Json{{"examId", "nope"}})["success"], false);
}

}  // namespace mock_exam_flow_test
}  // namespace pellbrook
