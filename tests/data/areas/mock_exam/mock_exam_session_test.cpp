/*
 * Drives mock exam sessions from drawing or resuming a paper to handing it in, over question bank
 * and user database files on disk and a scripted server. The fixture's fields decide what the
 * server replies and collect what it was sent, so a test sets them before the step that causes the
 * request. A test calls useBank(), which writes a bank and starts a container, then open() for a
 * loaded session, and checks that session's state and the recorded uploads. Calling start() again
 * stands for restarting the app: the container is new, the files are the same.
 */
#include "data/areas/mock_exam/mock_exam_session.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/decoded_options_recorder.h"
#include "support/practice_session_fixture.h"
#include "support/failure.h"
#include "support/wait.h"

namespace pellbrook {
namespace mock_exam_session_test {

using test::RecordedRequest;
using test::ScriptedReply;

// The three endpoints the fixture scripts: the saved exam with its question order, its saved
// answers, and the upload of a finished exam.
const QString kDetailPath = QStringLiteral("/v1/exams/exam/detail");
const QString kListPath = QStringLiteral("/v1/answers/answer/list-by-exam");
const QString kSavePath = QStringLiteral("/v1/exams/save-optimized");

// One choice question row of subject s1.
QString row(const QString& id, const QString& chapter, const QString& right = QStringLiteral("B"), int type = 0,
            const QString& kp = QStringLiteral("k1")) {
  // The outer parentheses belong to the text, so a row is one SQL tuple and useBank() can join
  // rows with commas. %1 occurs twice and one arg() call fills both: the id m1 gives the title
  // 题m1. The values are pasted in unescaped, so a single quote in one of them would break the
  // statement.
  return QStringLiteral(R"(('%1', '题%1', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"},{"key":"C","content":"丙"},{"key":"D","content":"丁"}]', %2, '%3', '%4', '%5', 's1', 1))")
      .arg(id)
      .arg(type)
      .arg(right, kp, chapter);
}

// GoogleTest builds a new fixture for each test, so scripted replies and recorded requests do not
// carry over between tests. Within one test they stay, also across start().
class MockExamSessionTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    // The handlers capture this and read the fields when a request arrives, so a test may set
    // doSeri, saved or detailFails after useBank() as long as it does so before open().
    server->on("POST", kDetailPath, [this](const RecordedRequest& r) {
      // Recorded before the failure is decided, so detailAsked also counts requests that got the
      // 503.
      detailAsked << toQString(r.body.value("examId", std::string()));
      if (detailFails) return ScriptedReply::plain(Json{{"error", "down"}}, 503);
      Json exam = Json{{"id", "e1"}, {"doSeri", doSeri}};
      // Merged after id and doSeri are set, so an entry of the same name in detailExtra replaces
      // them.
      for (const auto& [key, value] : detailExtra.items()) exam[key] = value;
      return ScriptedReply::ok(Json{{"exam", exam}});
    });
    server->on("POST", kListPath, [this](const RecordedRequest&) { return ScriptedReply::ok(Json{{"answers", saved}}); });
    server->on("POST", kSavePath, [this](const RecordedRequest& r) {
      // Recorded before the refusal, so a refused hand-in adds an entry too and a test with one
      // retry expects two uploads.
      uploads.push_back(r.body);
      if (refuseUpload) return ScriptedReply::refuse(QStringLiteral("考试记录保存失败"));
      return ScriptedReply::ok(Json{{"examId", r.body["examId"]}});
    });
  }

  // Goes from the users to the used: the subscriptions into the container, the container with its
  // sessions, then the databases those sessions work on. The base class comes last because the
  // overrides were built with its client.
  void TearDown() override {
    subscriptions.clear();
    if (container) container->dispose();
    container.reset();
    questionDb.reset();
    userDb.reset();
    ApiTestFixture::TearDown();
  }

  // A bank of s1 holding `rows`, a fixed paper seed, and the current subject (none: no subject).
  void useBank(const QStringList& rows, bool subjectChosen = true) {
    // Counting up gives each call a file of its own, so a test that loops over cases can reuse ids
    // such as m1 without meeting the rows of the case before.
    bankPath = dir.filePath(QStringLiteral("question-%1.db").arg(++banks));
    test::writeQuestionBank(bankPath, QStringLiteral("INSERT INTO Question (id, title, content, type, rightanswer, "
                                                     "knowledgepointid, chapterid, subjectid, orderNum) VALUES ") +
                                          rows.join(QStringLiteral(",\n")) + QStringLiteral(";"));
    // Kept in a field because start() is also called alone, for a restart, and must then offer the
    // same subject.
    withSubject = subjectChosen;
    start();
  }

  // A container over the bank and the user database as they are on disk (a
  // start of the app); `keeping` false: no user database at all.
  void start(bool keeping = true) {
    // The run before ends first, its listeners and then its container. The files are then opened
    // again from the same paths.
    subscriptions.clear();
    if (container) container->dispose();
    questionDb = test::waitFor(SqliteDatabase::open(bankPath, SqliteDatabase::Mode::ReadWrite));
    // Creates the file when there is none and otherwise opens the one an earlier start left.
    // Without keeping, the null goes on to the service overrides.
    userDb = keeping ? test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                                          SqliteDatabase::Mode::ReadWriteCreate,
                                                          UserDatabaseBootstrap::prepareSchema))
                     : nullptr;
    ApiClient* c = client.get();
    std::vector<state::Override> overrides = test::practiceServiceOverrides(c, questionDb, userDb);
    // Copied for the capture, so a running container keeps the choice it was started with. The
    // paper seed below is read through this at each call instead and can change while the
    // container lives.
    const bool subjectChosen = withSubject;
    // The braces fill a vector because its elements can be moved out; those of a plain initializer
    // list are const, and std::move would only copy them.
    for (auto& o : std::vector<state::Override>{
        currentSubjectProvider.overrideWith([subjectChosen](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(
              subjectChosen ? std::optional<Subject>(Subject{"s1", "中级 软件设计师", 1}) : std::nullopt);
        }),
        mockExamSeedProvider.overrideWith([this](state::Ref&) {
          return std::function<quint64()>([this] { return paperSeed; });
        }),
        fixedUserDataOwner(owner)}) {
      overrides.push_back(std::move(o));
    }
    container = std::make_shared<state::Container>(std::move(overrides));
  }

  // The session of `examId`, kept alive as a page would, once loaded.
  std::shared_ptr<MockExamSession> open(const QString& examId = {}) {
    // An empty examId asks for a new paper. The subscription is made before the read, so the
    // session has a listener while it loads. A load that does not finish is reported by the
    // EXPECT, and the session is returned all the same.
    subscriptions.push_back(container->listen(mockExamSessionProvider(examId), [](const auto&) {}));
    auto session = container->read(mockExamSessionProvider(examId));
    EXPECT_TRUE(test::waitUntil([&] { return !session->state().isLoading; }));
    return session;
  }

  // Gives the ids in paper order. It touches no options, so the test of late decoding can call it
  // without causing any.
  static QStringList paperOf(const MockExamSession& s) {
    QStringList ids;
    for (const SessionQuestion& q : s.state().questions) ids << q.question.id();
    return ids;
  }

  // The exam the user database keeps for `examId`, read from the file as a new start would.
  std::optional<MockExamDraft> keptCopy(const QString& examId) {
    // Uses a connection of its own, so it sees what was written to the file and not what a session
    // holds in memory. It opens without creating, so useBank() has to come first.
    auto store = std::make_shared<MockExamDraftStore>(test::waitFor(SqliteDatabase::open(
        dir.filePath(QStringLiteral("user_data.db")), SqliteDatabase::Mode::ReadWrite, UserDatabaseBootstrap::prepareSchema)));
    return test::waitFor(store->find(owner, examId));
  }

  std::shared_ptr<SqliteDatabase> questionDb;
  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<state::Container> container;
  // Stand for the open pages; clearing them leaves the sessions without listeners.
  std::vector<state::Subscription> subscriptions;
  QString bankPath;
  bool withSubject = true;
  quint64 paperSeed = 42;
  // Read by start() and by keptCopy(), so a test that changes it calls start() afterwards to bring
  // the container along.
  QString owner = QStringLiteral("u1");
  int banks = 0;
  // Question ids joined by commas, or null for an exam without an order.
  Json doSeri = nullptr;
  Json detailExtra = Json::object();  // more fields of the saved exam
  // Objects with questionId and content, in the order the server lists them.
  Json saved = Json::array();
  bool detailFails = false;
  bool refuseUpload = false;
  QStringList detailAsked;
  std::vector<Json> uploads;
};

// Gives m1, m2 and so on in chapter c1, then t1, t2 and so on in chapter gx25, whose questions
// form the tail of a new paper. mainAndTail(3, 0) is m1, m2, m3.
QStringList mainAndTail(int main, int tail) {
  QStringList rows;
  for (int i = 1; i <= main; ++i) rows << row(QStringLiteral("m%1").arg(i), QStringLiteral("c1"));
  for (int i = 1; i <= tail; ++i) rows << row(QStringLiteral("t%1").arg(i), QStringLiteral("gx25"));
  return rows;
}

TEST_F(MockExamSessionTest, ANewPaperIsDrawnFromTheSubjectsChoiceQuestionsWithTheirOptions) {
  // The 71 m rows are one more than the 70 places of the main part, so the limit is really
  // reached: 70 + 3 = 73. The case and essay rows have types 1 and 2, which a new paper does not
  // draw.
  QStringList rows = mainAndTail(71, 3);
  rows << row("case", "c1", "", 1) << row("essay", "c1", "", 2) << row("loose", "", "B", 0, "k2");
  useBank(rows);
  auto session = open();
  const QStringList paper = paperOf(*session);
  ASSERT_EQ(paper.size(), 73) << "70 of the main part and the whole tail of 3";
  EXPECT_FALSE(paper.contains("case"));
  EXPECT_FALSE(paper.contains("essay"));
  for (const QString& id : paper.mid(70)) EXPECT_TRUE(id.startsWith('t')) << id.toStdString();
  EXPECT_EQ(session->state().totalQuestions, 73);
  ASSERT_TRUE(session->state().examId.has_value()) << "a new paper has its id from the start";
  // 36 characters is the length of a UUID written with hyphens.
  EXPECT_EQ(session->state().examId->size(), 36);
  for (const SessionQuestion& q : session->state().questions) {
    EXPECT_EQ(q.answers.size(), 4u) << "options of " << q.question.id().toStdString();
    EXPECT_FALSE(q.isAnswered);
    // indexOf() finds the first place of an id, so a question drawn twice would fail here at its
    // second place.
    EXPECT_EQ(q.questionIndex, paper.indexOf(q.question.id()));
  }
  EXPECT_EQ(detailAsked.size(), 0) << "a new paper asks the server nothing";
}

TEST_F(MockExamSessionTest, WithoutASubjectThePaperStaysEmpty) {
  // The bank has five questions that would fit, so it is the lack of a subject that leaves the
  // paper empty.
  useBank(mainAndTail(5, 0), /*withSubject=*/false);
  auto session = open();
  EXPECT_TRUE(session->state().questions.isEmpty());
  EXPECT_EQ(session->state().totalQuestions, 0);
}

TEST_F(MockExamSessionTest, AResumedPaperFollowsTheSavedOrderAndSkipsWhatTheBankLacks) {
  struct Case {
    const char* what;
    Json doSeri;
    Json saved;
    bool detailFails;
    QStringList paper;
  };
  const Json answers = Json::array({{{"questionId", "m3"}, {"content", "B"}}, {{"questionId", "m1"}, {"content", "A"}}});
  // Empty pieces between commas are passed over: ",m2,,m1,case," gives m2, m1, case. The last is
  // of type 1, which a new paper would not draw but a saved one keeps. Without an order the paper
  // follows the answers, m3 before m1, and not the rows of the bank. When the detail fails, the
  // answers do not stand in for the order.
  const Case cases[] = {
      {"the saved order", ",m2,,m1,case,", answers, false, {"m2", "m1", "case"}},
      {"an empty order: the answers' questions", "", answers, false, {"m3", "m1"}},
      {"no order: the answers' questions", nullptr, answers, false, {"m3", "m1"}},
      {"the detail fails: no questions", "m2", answers, true, {}},
      {"questions missing here are skipped", "gone1,m2,gone2", answers, false, {"m2"}},
      {"all missing: an empty paper", "gone1,gone2", answers, false, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useBank({row("m1", "c1"), row("m2", "c1"), row("m3", "c1"), row("case", "c1", "", 1)});
    doSeri = c.doSeri;
    saved = c.saved;
    detailFails = c.detailFails;
    // Each case opens an exam id of its own, e1 to e6, because the user database file stays the
    // same through the loop.
    auto session = open(QStringLiteral("e%1").arg(++n));
    EXPECT_EQ(paperOf(*session), c.paper);
    EXPECT_EQ(session->state().totalQuestions, c.paper.size());
    EXPECT_EQ(session->state().examId, QStringLiteral("e%1").arg(n));
  }
}

TEST_F(MockExamSessionTest, SavedAnswersReplaceTheChoicesAndMarkTheirQuestions) {
  useBank({row("m1", "c1", "B"), row("m2", "c1", "B"), row("m3", "c1", "B")});
  doSeri = "m1,m2,m3";
  // m1 occurs twice: the later B replaces A but stays at m1's first place, which gives m1, m2,
  // elsewhere.
  saved = Json::array({{{"questionId", "m1"}, {"content", "A"}},
                       {{"questionId", "m2"}, {"content", "C"}},
                       {{"questionId", "m1"}, {"content", "B"}},
                       {{"questionId", "elsewhere"}, {"content", "D"}}});
  auto session = open(QStringLiteral("e1"));
  const auto& s = session->state();
  EXPECT_EQ(s.userAnswers, (std::vector<MockExamChoice>{{"m1", "B"}, {"m2", "C"}, {"elsewhere", "D"}}));
  EXPECT_EQ(s.questions[0].isCorrect, true);
  EXPECT_EQ(s.questions[1].isCorrect, false);
  EXPECT_FALSE(s.questions[2].isAnswered);
  EXPECT_EQ(s.answeredCount(), 2) << "an answer off the paper counts nowhere";
  EXPECT_EQ(s.unansweredCount(), 1);

  const QString id = test::waitFor(session->submitExam());
  EXPECT_EQ(id, "e1") << "a resumed exam goes under its own id";
  ASSERT_EQ(uploads.size(), 1u);
  // Right is m1 with B, wrong is m2 with C; the answer to elsewhere enters neither count.
  EXPECT_EQ(uploads[0]["rightCount"], 1) << "the loaded choices count";
  EXPECT_EQ(uploads[0]["errCount"], 1);
}

TEST(MockExamSessionStateTest, TheCountsAndProgressCountOnlyThePapersQuestions) {
  struct Case {
    const char* what;
    int paper;
    std::vector<MockExamChoice> saved;
    int answered;
    int unanswered;
    double progress;
  };
  // One of eight is 0.125. In the second case three choices are saved for a paper of one question,
  // and counting them all would give 3 answered and -2 unanswered. An empty paper has to give 0.0
  // although there is nothing to divide by.
  const Case cases[] = {
      {"one of eight", 8, {{"m1", "B"}}, 1, 7, 0.125},
      {"answers off the paper", 1, {{"m1", "B"}, {"x", "A"}, {"y", "A"}}, 1, 0, 1.0},
      {"an empty paper", 0, {}, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MockExamSessionState s;
    for (int i = 1; i <= c.paper; ++i) {
      SessionQuestion q;
      q.question.setId(QStringLiteral("m%1").arg(i));
      s.questions << q;
    }
    s.totalQuestions = c.paper;
    s.userAnswers = c.saved;
    EXPECT_EQ(s.answeredCount(), c.answered);
    EXPECT_EQ(s.unansweredCount(), c.unanswered);
    EXPECT_DOUBLE_EQ(s.progress(), c.progress);
  }
}

TEST_F(MockExamSessionTest, AChoiceReplacesTheLastAndAQuestionOfSeveralKeysTakesSeveral) {
  useBank({row("one", "c1", "B"), row("abc", "c1", "ABC"), row("abd", "c1", "ABD")});
  auto session = open();
  // Sorted because a new paper comes shuffled. For the same reason the steps below look up a
  // question's index and do not assume one.
  QStringList drawn = paperOf(*session);
  std::sort(drawn.begin(), drawn.end());
  ASSERT_EQ(drawn, (QStringList{"abc", "abd", "one"}));
  struct Step {
    const char* question;
    const char* key;
    const char* keys;  // "" for none
    std::optional<bool> correct;
  };
  // For abc, the keys C, A, B build up C, AC, ABC, and only the full set is right; a second A
  // takes that key out again and leaves BC. For one, which has a single right key, B replaces A.
  // For abd, the second D removes the only key, and the question is unanswered again, with no
  // verdict rather than a wrong one.
  const Step steps[] = {
      {"abc", "C", "C", false},  {"abc", "A", "AC", false}, {"abc", "B", "ABC", true},
      {"one", "A", "A", false},  {"one", "B", "B", true},   {"abc", "A", "BC", false},
      {"abd", "D", "D", false},  {"abd", "D", "", std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.question) + " " + step.key);
    session->selectAnswer(QString::fromUtf8(step.question), QString::fromUtf8(step.key));
    const auto& s = session->state();
    const int index = paperOf(*session).indexOf(QString::fromUtf8(step.question));
    EXPECT_EQ(s.answerOf(QString::fromUtf8(step.question)).value_or(QString()), QString::fromUtf8(step.keys));
    EXPECT_EQ(s.questions[index].isCorrect, step.correct);
    EXPECT_EQ(s.questions[index].isAnswered, step.correct.has_value());
    EXPECT_EQ(s.currentQuestionIndex, index) << "the question answered last";
  }
  // abd was emptied above, so it is entered anew behind abc and one. The keys are given as B, A, D
  // to show that the order of choosing reaches neither the upload nor the grading.
  session->selectAnswer("abd", "B");
  session->selectAnswer("abd", "A");
  session->selectAnswer("abd", "D");
  test::waitFor(session->submitExam());
  ASSERT_EQ(uploads.size(), 1u);
  const Json& answers = uploads[0]["answers"];
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["questionId"], "abc");
  EXPECT_EQ(answers[0]["content"], "BC");
  EXPECT_EQ(answers[2]["questionId"], "abd");
  EXPECT_EQ(answers[2]["content"], "ABD") << "sent sorted";
  EXPECT_EQ(answers[2]["result"], 1) << "the same keys as the right answer";
  // Right are one with B and abd with ABD. abc ended with BC, only part of its ABC, and counts as
  // wrong.
  EXPECT_EQ(uploads[0]["rightCount"], 2);
  EXPECT_EQ(uploads[0]["errCount"], 1);
}

TEST_F(MockExamSessionTest, AnAnswerOffThePaperIsGradedAgainstItsOwnQuestion) {
  useBank({row("m1", "c1", "B"), row("m2", "c1", "B"), row("own", "c7", "D", 0, "k7")});
  // own is in the bank but not on this paper; unknown is in neither.
  doSeri = "m1,m2";
  saved = Json::array({{{"questionId", "own"}, {"content", "D"}}, {{"questionId", "unknown"}, {"content", "B"}},
                       {{"questionId", "m1"}, {"content", "B"}}});
  auto session = open(QStringLiteral("e9"));
  test::waitFor(session->submitExam());
  ASSERT_EQ(uploads.size(), 1u);
  const Json& answers = uploads[0]["answers"];
  ASSERT_EQ(answers.size(), 3u);
  // The id is generated, so it is copied from the upload into the expected object. The other
  // fields are then compared exactly, and an extra one would fail.
  EXPECT_EQ(answers[0], (Json{{"id", answers[0]["id"]}, {"questionId", "own"}, {"chapterId", "c7"},
                              {"knowledgePointId", "k7"}, {"result", 1}, {"content", "D"}}));
  EXPECT_EQ(answers[1], (Json{{"id", answers[1]["id"]}, {"questionId", "unknown"}, {"chapterId", ""},
                              {"knowledgePointId", ""}, {"result", 0}, {"content", "B"}}))
      << "not the paper's first question: nothing to grade against";
  EXPECT_EQ(answers[2]["chapterId"], "c1");
  EXPECT_EQ(answers[2]["result"], 1);
  EXPECT_NE(answers[0]["id"], answers[1]["id"]);
  EXPECT_EQ(answers[0]["id"].get<std::string>().size(), 36u);
}

TEST_F(MockExamSessionTest, AnEmptyPaperWithSavedAnswersFailsBeforeTheUpload) {
  useBank({row("m1", "c1")});
  // The order names only a question the bank lacks, so there is an answer but no paper to hand it
  // in with.
  doSeri = "gone";
  saved = Json::array({{{"questionId", "gone"}, {"content", "A"}}});
  auto session = open(QStringLiteral("e1"));
  ASSERT_TRUE(session->state().questions.isEmpty());
  const auto failure = test::failureOf(session->submitExam());
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_TRUE(uploads.empty());
  EXPECT_FALSE(session->state().isSubmitting);
}

TEST_F(MockExamSessionTest, AFailedHandInKeepsTheChoicesAndARetryGoesUnderTheSameId) {
  useBank(mainAndTail(3, 0));
  auto session = open();
  session->selectAnswer("m2", "B");
  refuseUpload = true;
  EXPECT_EQ(test::failureOf(session->submitExam()), QStringLiteral("考试记录保存失败"));
  EXPECT_FALSE(session->state().isSubmitting);
  EXPECT_EQ(session->state().answerOf("m2"), QStringLiteral("B"));
  refuseUpload = false;
  // The id belongs to the exam and not to the attempt: both bodies carry it, and submitExam()
  // returns it.
  const QString id = test::waitFor(session->submitExam());
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(toQString(uploads[0]["examId"].get<std::string>()), id);
  EXPECT_EQ(toQString(uploads[1]["examId"].get<std::string>()), id);
  EXPECT_EQ(session->state().examId, id);

  // Dropping the session of the empty exam id starts a retake. paperSeed is unchanged, so the
  // different id cannot come from the seed alone. The retake is handed in without a choice, which
  // is accepted.
  container->invalidate(mockExamSessionProvider(QString()));
  auto retake = open();
  EXPECT_TRUE(retake->state().userAnswers.empty());
  test::waitFor(retake->submitExam());
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_NE(toQString(uploads[2]["examId"].get<std::string>()), id) << "a retake is a new exam";
}

TEST_F(MockExamSessionTest, ASessionOfASavedExamIsKeptWhileTheNewPaperStartsAfresh) {
  useBank(mainAndTail(3, 0));
  doSeri = "m1,m2";
  auto saved1 = open(QStringLiteral("e1"));
  saved1->selectAnswer("m2", "C");
  auto fresh = open();
  fresh->selectAnswer("m1", "A");
  // Neither session has a listener now, and only the new paper's is invalidated. e1 is then read
  // straight from the container, without open(), to show that it outlived its listener.
  subscriptions.clear();
  container->invalidate(mockExamSessionProvider(QString()));
  EXPECT_EQ(container->read(mockExamSessionProvider(QStringLiteral("e1")))->state().answerOf("m2"), QStringLiteral("C"))
      << "the saved exam's choices of this run stay";
  EXPECT_EQ(detailAsked.size(), 1) << "and it is not read again";
  EXPECT_FALSE(open()->state().answerOf("m1").has_value());
}

// A paper, new or saved, decodes no options before its cards are shown; a
// question whose options cannot be decoded has none and their error, and the
// others show theirs.
TEST_F(MockExamSessionTest, OptionsAreDecodedWhenShownAndABrokenOneFailsAlone) {
  struct Case {
    const char* what;
    QString examId;
  };
  const Case cases[] = {{"a new paper", QString()}, {"a saved paper", QStringLiteral("e1")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useBank({row("m1", "c1"), row("broken", "c1"), row("m2", "c1")});
    // Cuts the stored options short, since row() can only write readable ones. useBank() opens
    // another bank for the second case, so the damage is done again there.
    auto damage = questionDb->run([](SqliteConnection& db) {
      db.executeScript(QStringLiteral("UPDATE Question SET content = '[{\"key\":' WHERE id = 'broken'"));
    });
    test::waitFor(std::move(damage));
    doSeri = "m1,broken,m2";
    // Has to exist before open(), or options decoded during the load would go unnoticed.
    test::DecodedOptionsRecorder decoded;
    auto session = open(c.examId);
    QStringList drawn = paperOf(*session);
    if (c.examId.isEmpty()) std::sort(drawn.begin(), drawn.end());  // a new paper is shuffled
    const QStringList expected =
        c.examId.isEmpty() ? QStringList{"broken", "m1", "m2"} : QStringList{"m1", "broken", "m2"};
    ASSERT_EQ(drawn, expected);
    // Has to stand before the loop, which reads the options and so causes them to be decoded.
    EXPECT_EQ(decoded.sortedIds(), QStringList()) << "nothing is decoded before it is shown";
    for (const SessionQuestion& q : session->state().questions) {
      SCOPED_TRACE(q.question.id().toStdString());
      const bool broken = q.question.id() == QLatin1String("broken");
      EXPECT_EQ(q.answers.size(), broken ? 0u : 4u);
      EXPECT_EQ(q.answers.error().isEmpty(), !broken);
    }
  }
}


// Every answer reaches the user database as it is given: a new start (a new
// container on the same files) offers the exam with its paper, its options as
// they were shown, its answers and the time spent, without asking the server.
TEST_F(MockExamSessionTest, EveryAnswerIsKeptAsGivenAndANewStartCarriesOnFromIt) {
  useBank(mainAndTail(6, 0));
  auto session = open();
  const QString examId = *session->state().examId;
  const QStringList paper = paperOf(*session);
  const std::vector<quint32> seeds = session->state().optionSeeds;
  session->addTimeSpent(95);
  session->selectAnswer("m2", "B");
  session->selectAnswer("m5", "A");
  // selectAnswer() does not wait for the write, so the file is polled. Waiting for two answers,
  // and not just for a copy, avoids catching the one written after the first choice.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto kept = keptCopy(examId);
    return kept && kept->answers.size() == 2;
  }));
  EXPECT_TRUE(session->state().kept);
  const auto kept = keptCopy(examId);
  EXPECT_EQ(kept->answers, (std::vector<MockExamChoice>{{"m2", "B"}, {"m5", "A"}}));
  EXPECT_EQ(kept->timeSpentSeconds, 95);
  EXPECT_EQ(kept->subjectId, "s1");
  EXPECT_EQ(kept->startTime, session->state().startTime);
  EXPECT_EQ(kept->paper.size(), 6u);

  const QDateTime startedAt = session->state().startTime;
  // An hour passes while the app is closed. It must show neither in the time spent, which stays at
  // 95, nor in the start time sent at the end.
  clock->advanceSeconds(3600);
  start();  // the app killed and started again
  auto resumed = open(examId);
  EXPECT_EQ(paperOf(*resumed), paper) << "the same paper in the same order";
  EXPECT_EQ(resumed->state().optionSeeds, seeds) << "its options shown as they were";
  EXPECT_EQ(resumed->state().userAnswers, kept->answers);
  EXPECT_TRUE(resumed->state().kept);
  EXPECT_EQ(resumed->state().answeredCount(), 2);
  EXPECT_EQ(resumed->timeSpentSeconds(), 95) << "the clock carries on";
  EXPECT_EQ(detailAsked.size(), 0) << "the kept copy is enough";

  resumed->addTimeSpent(5);
  const QString sentUnder = test::waitFor(resumed->submitExam());
  EXPECT_EQ(sentUnder, examId);
  ASSERT_EQ(uploads.size(), 1u);
  // 95 seconds from before the restart and 5 from after it.
  EXPECT_EQ(uploads[0]["duration"], 100);
  EXPECT_EQ(uploads[0]["startTime"], toStd(isoLocalText(startedAt))) << "the exam keeps its start";
  EXPECT_EQ(uploads[0]["answers"].size(), 2u);
  // Looked up as soon as submitExam() has finished, so removing the copy is part of the hand-in.
  EXPECT_FALSE(keptCopy(examId).has_value()) << "handed in: no longer kept";
  EXPECT_FALSE(resumed->state().kept);
}

TEST_F(MockExamSessionTest, AFailedHandInKeepsTheCopyAndTheRetryGoesUnderItsId) {
  useBank(mainAndTail(3, 0));
  auto session = open();
  const QString examId = *session->state().examId;
  session->selectAnswer("m1", "B");
  ASSERT_TRUE(test::waitUntil([&] { return keptCopy(examId).has_value(); }));
  refuseUpload = true;
  EXPECT_FALSE(test::failureOf(session->submitExam()).isEmpty());
  EXPECT_TRUE(keptCopy(examId).has_value());
  EXPECT_TRUE(session->state().kept);
  refuseUpload = false;
  // The retry runs in a new container, so the id it sends goes with the kept copy and not with the
  // first session's memory.
  start();
  auto resumed = open(examId);
  test::waitFor(resumed->submitExam());
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[1]["examId"], toStd(examId));
  EXPECT_FALSE(keptCopy(examId).has_value());
}

TEST_F(MockExamSessionTest, WithoutAUserDatabaseTheExamRunsAndSaysItsAnswersAreNotKept) {
  useBank(mainAndTail(3, 0));
  // useBank() has already started a container with a user database; this one takes its place and
  // has none.
  start(/*keeping=*/false);
  auto session = open();
  session->selectAnswer("m1", "B");
  // The failure to keep an answer is reported through the state, some time after the choice, so it
  // is waited for.
  ASSERT_TRUE(test::waitUntil([&] { return !session->state().keepFailure.isEmpty(); }));
  EXPECT_FALSE(session->state().kept);
  EXPECT_EQ(session->state().answerOf("m1"), QStringLiteral("B")) << "the answer stays for this run";
  test::waitFor(session->submitExam());
  EXPECT_EQ(uploads.size(), 1u);
}

TEST_F(MockExamSessionTest, AKeptCopyBelongsToItsUser) {
  useBank(mainAndTail(3, 0));
  auto session = open();
  const QString examId = *session->state().examId;
  session->selectAnswer("m1", "B");
  ASSERT_TRUE(test::waitUntil([&] { return keptCopy(examId).has_value(); }));
  // keptCopy() looks under owner as well, so from here on it asks for u2's copy, while u1's was
  // written to the same file.
  owner = QStringLiteral("u2");
  start();
  EXPECT_FALSE(keptCopy(examId).has_value());
  // The server's exam has m3 alone, while u1's copy holds all three questions, so the paper tells
  // which of the two was read.
  doSeri = "m3";
  auto other = open(examId);
  EXPECT_EQ(paperOf(*other), QStringList{"m3"}) << "another user's exam is read from the server";
  EXPECT_TRUE(other->state().userAnswers.empty());
}

// The options are shown shuffled, each question in an order of its own, and
// the keys stay the stored ones: the choice, its grading and what is sent.
TEST_F(MockExamSessionTest, OptionsAreShownShuffledAndAnswersKeepTheStoredKeys) {
  QStringList rows;
  for (int i = 1; i <= 12; ++i) rows << row(QStringLiteral("m%1").arg(i), QStringLiteral("c1"), QStringLiteral("C"));
  useBank(rows);
  auto session = open();
  int shuffled = 0;
  for (int i = 0; i < session->state().questions.size(); ++i) {
    QString stored;
    QString shown;
    for (const Answer& a : session->state().questions[i].answers) stored += a.key;
    for (const Answer& a : session->state().shownOptions(i)) shown += a.key;
    // Sorting the shown keys gives the stored text only if the shuffle neither loses nor doubles
    // an option.
    EXPECT_EQ(sortedAnswerKeys(shown), stored) << "every option once";
    if (shown != stored) ++shuffled;
  }
  // Four options have 24 orders, one of them the stored one, so about half a question in twelve
  // would look unshuffled by chance. Asking for 6 leaves wide room.
  EXPECT_GE(shuffled, 6) << "most questions show another order";

  // The user picks the option shown third on the first question: its stored key goes.
  const Answer picked = session->state().shownOptions(0)[2];
  const QString id = session->state().questions[0].question.id();
  session->selectAnswer(id, picked.key);
  test::waitFor(session->submitExam());
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["answers"][0]["content"], toStd(picked.key));
  // If the third place shows D, then D is sent and graded 0; C is graded 1 wherever it was shown.
  EXPECT_EQ(uploads[0]["answers"][0]["result"], picked.key == "C" ? 1 : 0);

  // Changed before the next paper is drawn, because the seed is asked for at that time. The test
  // still holds the first session, so its option seeds can be compared.
  paperSeed = 43;
  container->invalidate(mockExamSessionProvider(QString()));
  subscriptions.clear();
  auto another = open();
  EXPECT_NE(another->state().optionSeeds, session->state().optionSeeds) << "a new paper, new orders";
}

// A saved exam continued from the server carries on from its start and the
// time already spent on it.
TEST_F(MockExamSessionTest, AnExamContinuedFromTheServerKeepsItsStartAndTimeSpent) {
  useBank(mainAndTail(3, 0));
  doSeri = "m1,m2";
  // The detail handler merges these into the exam. 600 seconds from before and 60 from now make
  // the 660 sent, and the start goes back as the same moment, written with milliseconds.
  detailExtra = Json{{"StartTime", "2026-01-05T08:00:00"}, {"Duration", 600}};
  auto session = open(QStringLiteral("e7"));
  EXPECT_EQ(session->timeSpentSeconds(), 600);
  session->addTimeSpent(60);
  test::waitFor(session->submitExam());
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["startTime"], "2026-01-05T08:00:00.000");
  EXPECT_EQ(uploads[0]["duration"], 660);
}

}  // namespace mock_exam_session_test
}  // namespace pellbrook
