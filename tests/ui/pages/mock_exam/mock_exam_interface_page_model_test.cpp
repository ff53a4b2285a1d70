/*
 * Tests the timed sitting of a past paper, from loading through answering to handing in or
 * leaving. SetUp writes a small question bank to a real SQLite file and records each exam saved to
 * the test server in `uploads`. open() moves the router to the exam's path, builds the page model
 * and waits until loading ends; a test then calls the model as the page would. The clock moves
 * only when a test calls tick(), so long exams are checked without waiting.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "core/errors/app_error.h"
#include "support/api_service.h"
#include "data/storage/data_service_providers.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/mock_exam/mock_exam_interface_page_model.h"

namespace pellbrook {
namespace timed_exam_page_test {

using test::RecordedRequest;
using test::ScriptedReply;

// Holds the paper, the server's answer to a hand-in and everything the page said or uploaded.
// Tests set saveReply before confirmSubmit to choose how the save goes.
class TimedExamPageTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    const QString bank = dir.filePath(QStringLiteral("question.db"));
    // Paper p1 lasts 150 minutes and has three questions: t1 with one right key and some text
    // stored encoded, t2 with three right keys (ABD), t3 without a chapter or knowledge point.
    // Paper p0 has no questions, which is a load error.
    test::writeQuestionBank(bank, QStringLiteral(R"SQL(
      INSERT INTO TestPaper (id, name, subjectid, year, score, passScore, duration, orderNum) VALUES
        ('p1', '2023年上半年 上午卷', 's1', 2023, 75, 45, 150, 1),
        ('p0', '空卷', 's1', 2023, 75, 45, 60, 2);
      INSERT INTO Question (id, title, content, type, rightanswer, knowledgepointid, chapterid, testpaperid, subjectid, orderNum) VALUES
        ('t1', '5LiA', '[{"key":"A","content":"5bey"},{"key":"B","content":"乙"}]', 0, 'B', 'k1', 'c1', 'p1', 's1', 1),
        ('t2', '<p>二</p>', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"},{"key":"C","content":"丙"},{"key":"D","content":"丁"}]', 0, 'ABD', 'k2', 'c2', 'p1', 's1', 2),
        ('t3', '三', '[{"key":"A","content":"甲"}]', 0, 'A', NULL, NULL, 'p1', 's1', 3);
    )SQL"));
    questionDb = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadWrite));
    overrides = test::practiceServiceOverrides(client.get(), questionDb, nullptr);
    container = std::make_shared<state::Container>(overrides);
    // The body is recorded before the reply is chosen, so a refused hand-in appears in `uploads`
    // too.
    server->on("POST", "/v1/exams/save-optimized", [this](const RecordedRequest& r) {
      uploads.push_back(r.body);
      return saveReply;
    });
  }

  // The page goes first because it was built on the container and router; the container goes
  // before the database its services were given.
  void TearDown() override {
    page.reset();
    router.dispose();
    container->dispose();
    questionDb.reset();
    ApiTestFixture::TearDown();
  }

  // The router is moved first, since tests compare its path to tell staying from leaving. A second
  // call destroys the earlier page, so a reference from a previous open() must not be used after
  // it. Messages are collected from the moment after construction.
  MockExamInterfacePageModel& open(const QString& paperId = QStringLiteral("p1")) {
    router.go("/question_bank/mock_exam/exam/" + paperId);
    page = std::make_unique<MockExamInterfacePageModel>(container, &router, paperId);
    QObject::connect(page.get(), &PageModel::message, [this](const QString& text) { snackBars << text; });
    EXPECT_TRUE(test::waitUntil([&] { return page->status() != QLatin1String("loading"); }));
    return *page;
  }

  // One string per question in paper order, with an empty string for a question without a choice.
  QStringList chosenKeys() const {
    QStringList keys;
    for (const auto& row : page->questionList().rows()) keys << row.chosenKeys;
    return keys;
  }

  std::shared_ptr<SqliteDatabase> questionDb;
  // Kept after the container is built so that a test can add an override and build another
  // container from the same list.
  std::vector<state::Override> overrides;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable(), QStringLiteral("/home")};
  std::unique_ptr<MockExamInterfacePageModel> page;
  ScriptedReply saveReply = ScriptedReply::ok(Json{{"examId", "x"}});
  std::vector<Json> uploads;
  QStringList snackBars;
};

// 150 minutes are 9000 seconds. One tick plus the 8999 of the loop bring the clock to zero, and
// one more tick stops it without going below zero.
TEST_F(TimedExamPageTest, TheClockCountsDownFromThePapersTimeAndOnlyStopsAtZero) {
  auto& exam = open();
  ASSERT_EQ(exam.status(), "ready");
  EXPECT_EQ(exam.title(), "第 1 / 3 题 - 02:30:00");
  EXPECT_TRUE(exam.clockRunning());
  exam.tick();
  EXPECT_EQ(exam.clockText(), "02:29:59");
  for (int i = 0; i < 150 * 60 - 1; ++i) exam.tick();
  EXPECT_EQ(exam.clockText(), "00:00:00");
  EXPECT_TRUE(exam.clockRunning()) << "it stops on the tick after zero";
  exam.tick();
  EXPECT_EQ(exam.clockText(), "00:00:00");
  EXPECT_FALSE(exam.clockRunning());
  // Leaves time for an automatic hand-in to reach the server, were one sent.
  QTest::qWait(50);
  EXPECT_TRUE(uploads.empty()) << "the clock hands nothing in";
  EXPECT_EQ(router.path(), "/question_bank/mock_exam/exam/p1");
}

TEST_F(TimedExamPageTest, APaperThatCannotBeSatSaysWhy) {
  struct Case {
    const char* paper;
    QString error;
  };
  const Case cases[] = {
      {"p-none", QStringLiteral("加载试卷失败：未找到试卷")},
      {"p0", QStringLiteral("加载试卷失败：该试卷还没有题目")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    auto& exam = open(c.paper);
    EXPECT_EQ(exam.status(), "error");
    EXPECT_EQ(exam.errorText(), c.error);
    // Without a loaded paper the title has neither question number nor clock.
    EXPECT_EQ(exam.title(), "模拟考试");
    EXPECT_FALSE(exam.clockRunning());
  }
}

TEST_F(TimedExamPageTest, EachQuestionShowsItsDecodedTextAndOptions) {
  auto& exam = open();
  const auto& rows = exam.questionList().rows();
  ASSERT_EQ(rows.size(), 3u);
  // Options have a status of their own, so a page that is "ready" may not have them yet.
  ASSERT_TRUE(test::waitUntil([&] { return rows[2].optionsStatus == "ready"; }));
  const QModelIndex first = exam.questions()->index(0, 0);
  EXPECT_EQ(first.data(TimedExamQuestionList::TitleHtmlRole), "一");
  // A question takes several keys when its right answer has more than one: "B" for t1 gives false,
  // "ABD" for t2 gives true.
  EXPECT_FALSE(first.data(TimedExamQuestionList::SeveralKeysRole).toBool());
  EXPECT_TRUE(exam.questions()->index(1, 0).data(TimedExamQuestionList::SeveralKeysRole).toBool());
  const QVariantList options = rows[0].options;
  ASSERT_EQ(options.size(), 2);
  EXPECT_EQ(options[0].toMap().value("key"), "A");
  EXPECT_EQ(options[0].toMap().value("html"), "已") << "option text decoded";
}

TEST_F(TimedExamPageTest, OptionsThatCannotLoadSayWhyInTheirQuestionsPage) {
  overrides.push_back(answerServiceProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<std::shared_ptr<AnswerServiceSqlite>> {
        // The co_return after the throw makes the lambda a coroutine, so the error travels in the
        // returned task and is met where that is awaited, not at the call.
        throw ServiceError(QStringLiteral("题库暂时无法打开"));
        co_return {};
      }));
  // The first container was built from the list without the new override, so it has to be replaced
  // before the page opens.
  container->dispose();
  container = std::make_shared<state::Container>(overrides);
  auto& exam = open();
  ASSERT_EQ(exam.status(), "ready") << "the paper itself is shown";
  const auto& rows = exam.questionList().rows();
  ASSERT_TRUE(test::waitUntil([&] { return rows[0].optionsStatus == "error"; }));
  EXPECT_EQ(rows[0].optionsError, "加载答案失败：题库暂时无法打开");
  EXPECT_EQ(exam.title(), "第 1 / 3 题 - 02:30:00");
}

// For t1 the second choice replaces the first. For t2 the choices D, A, B are kept as "ABD", and
// choosing A again leaves "BD".
TEST_F(TimedExamPageTest, AChoiceKeepsTheLastKeyAndAMultiKeyQuestionTakesSeveral) {
  auto& exam = open();
  QSignalSpy card(&exam, &MockExamInterfacePageModel::answersChanged);
  exam.choose("t1", "A");
  exam.choose("t1", "B");
  exam.choose("t2", "D");
  exam.choose("t2", "A");
  exam.choose("t2", "B");
  EXPECT_EQ(chosenKeys(), (QStringList{"B", "ABD", ""})) << "several keys kept sorted";
  exam.choose("t2", "A");
  EXPECT_EQ(chosenKeys(), (QStringList{"B", "BD", ""})) << "a key chosen again is taken back";
  exam.choose("nope", "A");
  // Six effective choices give six signals: two for t1 and four for t2. The unknown question id
  // changes nothing and gives none.
  EXPECT_EQ(card.size(), 6);
  QList<bool> answered;
  for (const QVariant& cell : exam.answerCard()) answered << cell.toMap().value("answered").toBool();
  EXPECT_EQ(answered, (QList<bool>{true, true, false}));
  // Counts answered questions, not right ones: "BD" for t2 is wrong and is still counted.
  EXPECT_EQ(exam.scoreText(), "2/3");
}

TEST_F(TimedExamPageTest, TheArrowsStopAtBothEnds) {
  auto& exam = open();
  struct Case {
    int index;
    bool back;
    bool forward;
    QString title;
  };
  // The cases run on one model in this order. The last one depends on the one before it, because
  // index 7 is refused and the page stays on the third question.
  const Case cases[] = {
      {0, false, true, "第 1 / 3 题 - 02:30:00"},
      {1, true, true, "第 2 / 3 题 - 02:30:00"},
      {2, true, false, "第 3 / 3 题 - 02:30:00"},
      {7, true, false, "第 3 / 3 题 - 02:30:00"},  // no such page: it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    exam.setCurrentIndex(c.index);
    EXPECT_EQ(exam.canGoBack(), c.back);
    EXPECT_EQ(exam.canGoForward(), c.forward);
    EXPECT_EQ(exam.title(), c.title);
  }
}

TEST_F(TimedExamPageTest, TheHandInSavesEveryAnswerGradedAndOpensTheResult) {
  auto& exam = open();
  QSignalSpy asked(&exam, &MockExamInterfacePageModel::submitConfirmationRequested);
  // t2 is answered before t1 and only with A and B, which makes the order of the uploaded answers
  // visible and leaves t2 wrong against its right answer ABD.
  exam.choose("t2", "A");
  exam.choose("t2", "B");
  exam.choose("t1", "B");
  for (int i = 0; i < 95; ++i) exam.tick();
  exam.askSubmit();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(uploads.empty()) << "nothing before the confirmation";
  exam.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.path().startsWith("/question_bank/mock_exam/result/"); }));
  ASSERT_EQ(uploads.size(), 1u);
  const Json& body = uploads[0];
  const QString examId = toQString(body["examId"].get<std::string>());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(examId).hasMatch()) << examId.toStdString();
  EXPECT_EQ(router.path(), "/question_bank/mock_exam/result/" + examId);
  EXPECT_EQ(body["testpaperId"], "p1");
  EXPECT_EQ(body["objectName"], "2023年上半年 上午卷");
  EXPECT_EQ(body["subjectId"], "s1");
  EXPECT_EQ(body["duration"], 95);
  EXPECT_EQ(body["totalQuestions"], 3);
  // t1 is right and t2 wrong; t3 was never answered and is in neither count, so the two add up to
  // 2 and not to the 3 questions.
  EXPECT_EQ(body["rightCount"], 1);
  EXPECT_EQ(body["errCount"], 1);
  // The question ids follow the paper and include the unanswered t3, while the answers below
  // follow the order of answering and leave it out.
  EXPECT_EQ(body["questionIds"], Json::array({"t1", "t2", "t3"}));
  const QDateTime start = QDateTime::fromString(toQString(body["startTime"].get<std::string>()), Qt::ISODateWithMs);
  const QDateTime end = QDateTime::fromString(toQString(body["endTime"].get<std::string>()), Qt::ISODateWithMs);
  // The distance is the 95 ticks, not the real time the test took, so it agrees with the uploaded
  // duration.
  EXPECT_EQ(start.secsTo(end), 95);
  EXPECT_FALSE(body["endTime"].get<std::string>().ends_with("Z")) << "local time without a zone";
  ASSERT_EQ(body["answers"].size(), 2u);
  EXPECT_EQ(body["answers"][0]["questionId"], "t2");
  EXPECT_EQ(body["answers"][0]["content"], "AB");
  EXPECT_EQ(body["answers"][0]["result"], 0) << "graded against its own question";
  EXPECT_EQ(body["answers"][0]["chapterId"], "c2");
  EXPECT_EQ(body["answers"][1]["questionId"], "t1");
  EXPECT_EQ(body["answers"][1]["result"], 1);
}

TEST_F(TimedExamPageTest, AnExamWithoutAnswersIsHandedInAsNoneOfN) {
  auto& exam = open();
  EXPECT_EQ(exam.scoreText(), "0/3");
  exam.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return uploads.size() == 1; }));
  // An empty array, not null or an absent field, is what the server receives when nothing was
  // answered.
  EXPECT_EQ(uploads[0]["answers"], Json::array());
  EXPECT_EQ(uploads[0]["rightCount"], 0);
  EXPECT_EQ(uploads[0]["errCount"], 0);
  EXPECT_EQ(uploads[0]["duration"], 0);
}

TEST_F(TimedExamPageTest, AFailedHandInKeepsThePageAndItsAnswers) {
  auto& exam = open();
  exam.choose("t1", "B");
  saveReply = ScriptedReply::refuse(QStringLiteral("考试记录保存失败"));
  exam.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  // The server's own words follow the prefix, and exactly one message is shown.
  EXPECT_EQ(snackBars, QStringList{"提交失败: 考试记录保存失败"});
  EXPECT_FALSE(exam.submitting());
  EXPECT_EQ(router.path(), "/question_bank/mock_exam/exam/p1");
  EXPECT_EQ(chosenKeys(), (QStringList{"B", "", ""}));

  saveReply = ScriptedReply::ok(Json{{"examId", "x"}});
  exam.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.path().startsWith("/question_bank/mock_exam/result/"); }));
  ASSERT_EQ(uploads.size(), 2u);
  // Both attempts are in `uploads`, the refused one first. With a new id for the retry, a save
  // that had reached the server could be stored twice.
  EXPECT_EQ(uploads[1]["examId"], uploads[0]["examId"]) << "the retry saves the same exam";
}


TEST_F(TimedExamPageTest, LeavingWithAnswersAsksFirstAndAChoiceChangesOnlyItsCell) {
  auto& exam = open();
  QSignalSpy asked(&exam, &MockExamInterfacePageModel::leaveConfirmationRequested);
  QSignalSpy cellChanged(exam.answerCardRows(), &QAbstractItemModel::dataChanged);
  QSignalSpy cellsReset(exam.answerCardRows(), &QAbstractItemModel::modelReset);
  // t3 is the third question, so its cell is row 2. A reset of the card would rebuild the cells
  // that did not change as well.
  exam.choose("t3", "A");
  ASSERT_EQ(cellChanged.size(), 1);
  EXPECT_EQ(cellChanged[0][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(cellsReset.size(), 0);
  EXPECT_TRUE(exam.answerCard()[2].toMap().value("answered").toBool());

  // With an answer given, back() only asks; the route changes in confirmLeave().
  exam.back();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(router.path(), "/question_bank/mock_exam/exam/p1") << "asked, not left";
  exam.confirmLeave();
  EXPECT_EQ(router.path(), "/question_bank/mock_exam");

  auto& fresh = open();
  QSignalSpy askedFresh(&fresh, &MockExamInterfacePageModel::leaveConfirmationRequested);
  fresh.back();
  EXPECT_EQ(askedFresh.size(), 0) << "nothing answered: nothing asked";
  EXPECT_EQ(router.path(), "/question_bank/mock_exam");
}

}  // namespace timed_exam_page_test
}  // namespace pellbrook
