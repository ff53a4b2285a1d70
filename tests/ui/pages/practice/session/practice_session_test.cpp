/*
 * Runs practice sessions from opening a set to handing in its answers, against a scripted server
 * and local databases. A session is opened from PracticeSessionParams through its provider, and
 * the tests read its state() after each step. An answer is judged locally and goes out through the
 * outbox; what cannot be sent waits there and is counted in pendingAnswers. The test itself
 * switches the server's replies, delays and outages, so the order of these switches and the calls
 * to the session is part of what is tested. The last tests check how few options are decoded when
 * a set is opened.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "core/state/container.h"
#include "core/state/provider.h"
#include "support/api_service.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/decoded_options_recorder.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"
#include "ui/pages/practice/session/practice_session.h"
#include "ui/widgets/question/question_presentation.h"

namespace pellbrook {
namespace {

using test::idsOf;
using test::PracticeServer;
using test::RecordedRequest;
using test::refused;
using test::ScriptedReply;
using test::unavailable;

class PracticeSessionTest : public test::PracticeSessionFixture {};

TEST_F(PracticeSessionTest, NewSetsLoadInFixedQueriesAndCreateTheirRecord) {
  struct Case {
    const char* name;
    PracticeSessionParams params;
    QStringList ids;
    const char* objectId;
    int questionQueries = 1;  // the questions with their options
    int userQueries = 1;      // the draft notes
  };
  auto catalogue = [](QuestionSelection selection, const char* action) {
    PracticeSessionParams p;
    p.subjectId = QStringLiteral("s1");
    p.title = QStringLiteral("集合");
    p.filter = selection;
    p.action = QString::fromLatin1(action);
    p.sessionId = QString::number(QDateTime::currentMSecsSinceEpoch());
    return p;
  };
  // Ids the bank does not have are dropped and the given order is kept, so the id list q5,
  // missing, q1 loads as q5, q1. The empty selection still creates its record but looks up no
  // notes, hence 0 user queries.
  const std::vector<Case> cases = {
      {"chapter", catalogue(QuestionSelection::byChapter("s1", "c2"), "chapter"), {"q4", "q5"}, "c2"},
      {"knowledge point", catalogue(QuestionSelection::byKnowledgePoint("s1", "k1"), "knowledgepoint"), {"q1", "q2"}, "k1"},
      {"paper", catalogue(QuestionSelection::byTestPaper("s1", "p2"), "testpaper"), {"q3", "q4", "q5"}, "p2"},
      {"id list", byIds({"q5", "missing", "q1"}, "ai_practice"), {"q5", "q1"}, ""},
      {"empty selection", catalogue(QuestionSelection::byChapter("s1", "none"), "chapter"), {}, "", 1, 0},
  };
  practice->favorites = {QStringLiteral("q1"), QStringLiteral("q4")};
  // Stored before any session opens, so the note has to come from the database. The inner wait
  // yields the note service, the outer one the id of the new note.
  const QString note = test::waitFor(test::waitFor(state::awaitFuture(*container, noteServiceProvider))
                                         ->addNote(QStringLiteral("[{\"shape\":1}]"), QStringLiteral("q5")));
  ASSERT_FALSE(note.isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRequests();
    questionQueries = 0;
    userQueries = 0;
    auto n = openNew(c.params);
    const PracticeSessionState& s = n->state();
    EXPECT_EQ(idsOf(s), c.ids);
    EXPECT_EQ(s.totalQuestions, c.ids.size());
    EXPECT_FALSE(s.error);
    // A fixed number of queries whatever the size of the set; one favourites request.
    EXPECT_EQ(questionQueries.load(), c.questionQueries);
    EXPECT_EQ(userQueries.load(), c.userQueries);
    EXPECT_EQ(server->requests(QStringLiteral("/v1/favorites/list/s1")).size(), 1);
    for (const auto& q : s.questions) {
      EXPECT_EQ(q.isFavorite, practice->favorites.contains(q.question.id())) << q.question.id().toStdString();
      EXPECT_EQ(q.note.has_value(), q.question.id() == QLatin1String("q5"));
      EXPECT_FALSE(q.isCorrect.has_value());
    }

    const auto creates = server->requests(QStringLiteral("/v1/exams/exam/create"));
    ASSERT_EQ(creates.size(), 1);
    const Json& body = creates.front().body;
    std::vector<std::string> keys;
    // The keys are collected in the order they were written, so the comparison pins the order of
    // the fields as well as their names.
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"examId", "subjectId", "objectName", "totalQuestions", "startTime",
                                              "doSeri", "action", "objectId", "testpaperId"}));
    const QString examId = toQString(body["examId"].get<std::string>());
    // The record id is a random UUID: the 4 at the start of the third group is the version, and 8,
    // 9, a or b at the start of the fourth is the variant.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(examId)
                    .hasMatch());
    EXPECT_EQ(n->examId(), examId);
    // The same id goes into both fields, whatever the kind of set: the chapter case sends c2 as
    // objectId and as testpaperId.
    EXPECT_EQ(body["objectId"], c.objectId);
    EXPECT_EQ(body["testpaperId"], c.objectId);
    EXPECT_EQ(body["totalQuestions"], c.ids.size());
    // doSeri is JSON kept as a string inside the JSON body, so it is parsed a second time. It
    // lists the questions that were loaded, not those asked for: for the id list that is q5 and
    // q1.
    const Json doSeri = Json::parse(body["doSeri"].get<std::string>());
    EXPECT_EQ(doSeri.dump(), Json({{"version", "1.0"},
                                   {"questionIds", [&] {
                                      Json a = Json::array();
                                      for (const auto& id : c.ids) a.push_back(toStd(id));
                                      return a;
                                    }()},
                                   {"currentIndex", 0}})
                                 .dump());
  }
}

TEST_F(PracticeSessionTest, EqualParametersMeetTheLiveSessionAndUnusedSessionsAreReleased) {
  const PracticeSessionParams params = byIds({"q1", "q2"});
  auto first = openNew(params);
  first->jumpToQuestion(1);
  // The parameters are compared by value, so a separate but equal object finds the session that is
  // already live, with its position. The order of the ids counts, which makes q2, q1 another
  // session.
  auto again = container->read(practiceSessionProvider(byIds({"q1", "q2"})));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->state().currentIndex, 1);
  EXPECT_NE(container->read(practiceSessionProvider(byIds({"q2", "q1"}))), first);

  // QPointer turns null when the session is destroyed. Both local handles and the subscriptions
  // are dropped first, as any of them may keep it alive; the release itself may come from the
  // event loop, so it is awaited.
  QPointer<PracticeSession> watched(first.get());
  first.reset();
  again.reset();
  subscriptions.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
}

TEST_F(PracticeSessionTest, ResumeReadsEveryStoredForm) {
  // Two differences in form are mixed in: the third entry has userAnswer in place of content, and
  // its time has milliseconds. q2 appears twice to show which answer counts, and q1 is left
  // without one.
  const Json answers = Json::parse(R"([
      {"questionId":"q2","id":"a1","content":"A","result":0,"useTime":"2026-01-01T08:00:00"},
      {"questionId":"q2","id":"a2","content":"AC","result":1,"useTime":"2026-01-01T08:01:00"},
      {"questionId":"q4","id":"a3","userAnswer":"A","result":1,"useTime":"2026-01-01T08:02:00.123"}])");
  struct Case {
    const char* name;
    Json stored;  // exam.questionIds
    QStringList ids;
    int current;
  };
  // A stored index of 2 is kept, while 0 gives way to the first unanswered question, which is q1
  // at 1. Index 3 pointed at q1; with "gone" dropped, q1 is at 2, the last place left. The comma
  // form has no index and starts at the unanswered q1, at 0. A JSON text without a version and a
  // list of unknown ids both give an empty set without an error.
  const std::vector<Case> cases = {
      {"versioned", R"({"version":"1.0","questionIds":["q4","q2","q1"],"currentIndex":2})", {"q4", "q2", "q1"}, 2},
      {"versioned index 0", R"({"version":"1.0","questionIds":["q4","q1","q2"],"currentIndex":0})", {"q4", "q1", "q2"}, 1},
      {"index past the end", R"({"version":"1.0","questionIds":["q4","gone","q2","q1"],"currentIndex":3})",
       {"q4", "q2", "q1"}, 2},
      {"comma text", "q1,q2,gone", {"q1", "q2"}, 0},
      {"json without version", R"(["q1"])", {}, 0},
      {"all missing", "x,y", {}, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRequests();
    // A fresh record id for each case makes the parameters differ, so the provider cannot hand
    // back the session of the case before.
    const QString examId = QStringLiteral("e%1").arg(++n);
    practice->serveDetail(examId);
    practice->detailReply = Json{{"code", 0},
                                 {"msg", "ok"},
                                 {"data",
                                  {{"exam", {{"id", toStd(examId)}, {"totalQuestions", 3}, {"questionIds", c.stored}}},
                                   {"answers", answers}}}};
    PracticeSessionParams p;
    p.subjectId = QStringLiteral("s1");
    p.title = QStringLiteral("继续练题");
    p.action = QStringLiteral("practice");
    p.start = SessionStart::ResumeAttempt;
    p.examId = examId;
    auto session = open(p);
    const PracticeSessionState& s = session->state();
    EXPECT_FALSE(s.error);
    EXPECT_EQ(idsOf(s), c.ids);
    EXPECT_EQ(s.currentIndex, c.current);
    EXPECT_TRUE(session->recordReady());
    for (const auto& q : s.questions) {
      // A resumed question has a verdict even when it has no answer, unlike the questions of a new
      // set, so isAnswered is what tells q1 apart here.
      EXPECT_EQ(q.isAnswered, q.question.id() != QLatin1String("q1"));
      EXPECT_TRUE(q.isCorrect.has_value());
    }
    if (!c.ids.isEmpty()) {
      const auto& q2 = s.questions[static_cast<int>(c.ids.indexOf("q2"))];
      EXPECT_EQ(q2.content->id, QStringLiteral("a2"));  // the last answer of a question counts
      EXPECT_EQ(q2.content->myanswer, QStringLiteral("AC"));
      EXPECT_EQ(q2.isCorrect, true);
      if (c.ids.contains("q4")) { EXPECT_EQ(s.questions[c.ids.indexOf("q4")].content->myanswer, QStringLiteral("A")); }
    }
    EXPECT_EQ(server->requestCount(QStringLiteral("/v1/exams/exam/create")), 0);
  }
}

TEST_F(PracticeSessionTest, OlderResumeLayoutPutsAnsweredFirstThenARandomFill) {
  practice->serveDetail(QStringLiteral("old"));
  // This record stores a total of 4 but no question ids. The answered questions come first in the
  // order of their answers, q3 and q1; the two places left are filled at random, so the test just
  // checks that neither repeats an answered one. The session starts behind them, at index 2.
  practice->detailReply = Json{{"code", 0}, {"msg", "ok"}, {"data", {{"exam", {{"id", "old"}, {"totalQuestions", 4}}},
      {"answers", Json::parse(R"([{"questionId":"q3","id":"a","content":"[]","result":2,"useTime":"2026-01-01T08:00:00"},
                                  {"questionId":"q1","id":"b","content":"B","result":1,"useTime":"2026-01-01T08:00:00"}])")}}}};
  PracticeSessionParams p = byIds({});
  p.questionIds.reset();
  p.start = SessionStart::ResumeAttempt;
  p.examId = QStringLiteral("old");
  auto session = open(p);
  const QStringList ids = idsOf(session->state());
  ASSERT_EQ(ids.size(), 4);
  EXPECT_EQ(ids.mid(0, 2), (QStringList{"q3", "q1"}));
  for (const QString& id : ids.mid(2)) EXPECT_TRUE(id != "q3" && id != "q1");
  EXPECT_EQ(session->state().currentIndex, 2);
}

TEST_F(PracticeSessionTest, AFailedResumeNeverRecreatesTheSavedRecord) {
  practice->serveDetail(QStringLiteral("saved"));
  // The parameters hold a question list as well as the record id, so a set could be built without
  // the saved attempt. The session must report the failure instead and create nothing.
  practice->offline = true;
  PracticeSessionParams p = byIds({"q1", "q2"}, QStringLiteral("chapter"));
  p.start = SessionStart::ResumeAttempt;
  p.examId = QStringLiteral("saved");
  auto session = open(p);
  EXPECT_TRUE(session->state().resumeFailed);
  EXPECT_TRUE(session->state().error->startsWith(QStringLiteral("Bad state: ")));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/exams/exam/create")), 0);

  // Back online, a retry reads the saved attempt.
  practice->offline = false;
  // The saved order q2, q1 is the reverse of the order in the parameters, so the check below
  // proves that the retry used the record.
  practice->detailReply = Json{{"code", 0}, {"msg", "ok"},
      {"data", {{"exam", {{"id", "saved"}, {"questionIds", "q2,q1"}}}, {"answers", Json::array()}}}};
  session->retryResume();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !session->state().isLoading; }, 5000));
  EXPECT_EQ(idsOf(session->state()), (QStringList{"q2", "q1"}));
  EXPECT_EQ(session->examId(), QStringLiteral("saved"));

  // A second session that starts anew gets a new record, never the saved id.
  p.sessionId = QStringLiteral("2");
  practice->offline = true;
  auto fresh = open(p);
  practice->offline = false;
  fresh->startNewAttempt();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fresh->recordReady(); }, 5000));
  EXPECT_NE(fresh->examId(), QStringLiteral("saved"));
  EXPECT_FALSE(practice->exams.contains(QStringLiteral("saved")));
}

TEST_F(PracticeSessionTest, ChoiceAnswersAreCheckedLocallyThenUploaded) {
  struct Case {
    const char* name;
    const char* question;
    const char* answer;
    bool right;
    const char* stored;
  };
  // CA is stored and sent as AC, so the order in which keys are given does not count. Part of a
  // several-key answer is wrong, so A alone for q2 gives result 0.
  const std::vector<Case> cases = {
      {"single right", "q1", "B", true, "B"},
      {"single wrong", "q1", "A", false, "A"},
      {"several keys in any order", "q2", "CA", true, "AC"},
      {"one of several keys", "q2", "A", false, "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeSessionParams p = byIds({QString::fromLatin1(c.question)});
    p.removeOnRight = true;
    p.sessionId = QString::fromLatin1(c.name);
    server->clearRequests();
    auto n = openNew(p);
    EXPECT_EQ(n->state().questions[0].isMultipleChoice(), QLatin1String(c.question) == QLatin1String("q2"));
    auto result = test::waitFor(n->submitAnswer(QString::fromLatin1(c.answer)));
    EXPECT_FALSE(result);
    const auto& q = n->state().questions[0];
    EXPECT_TRUE(q.isAnswered);
    EXPECT_EQ(q.isCorrect, c.right);
    EXPECT_EQ(n->state().pendingAnswers, PendingAnswers{}) << "on the server, nothing waits";
    EXPECT_EQ(q.content->myanswer, QString::fromLatin1(c.stored));
    EXPECT_EQ(n->state().rightCount, c.right ? 1 : 0);
    EXPECT_DOUBLE_EQ(n->state().progress, 1.0);
    const auto uploads = server->requests(QStringLiteral("/v1/answers"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].body["result"], c.right ? 1 : 0);
    EXPECT_EQ(uploads[0].body["content"], c.stored);
    EXPECT_EQ(uploads[0].body["examId"], toStd(*n->examId()));
    // Remove-on-right: only a right answer clears the wrong-answer mark, after its upload.
    const auto clears = server->requests(QStringLiteral("/v1/user/clear-state"));
    ASSERT_EQ(clears.size(), c.right ? 1 : 0);
    if (c.right) { EXPECT_EQ(clears[0].body, (Json{{"type", "removeAnswerResult"}, {"id", c.question}})); }
  }
}

TEST_F(PracticeSessionTest, AnswersThatCannotBeSentWaitInTheOutboxAndGoOutInOrder) {
  auto n = openNew(byIds({"q1", "q2", "q4"}));
  practice->offline = true;
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("B"))));
  n->jumpToQuestion(1);
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("AC"))));
  EXPECT_EQ(n->state().pendingAnswers.waiting, 2);
  EXPECT_EQ(n->state().pendingAnswers.questions, (QSet<QString>{"q1", "q2"}));
  EXPECT_TRUE(n->state().questions[1].isAnswered);  // shown as answered, not as saved
  EXPECT_FALSE(n->state().error);
  auto box = outbox();
  EXPECT_EQ(box->pendingCount(), 2);

  // The server answers again: nothing new may overtake what waits.
  practice->offline = false;
  n->jumpToQuestion(2);
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("A"))));
  // submitAnswer may return before the queue has been emptied, so the sending is awaited here.
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->pendingCount() == 0 && n->state().pendingAnswers.waiting == 0; }, 5000));
  const auto uploads = server->requests(QStringLiteral("/v1/answers"));
  QStringList order;
  for (const auto& r : uploads) order << toQString(r.body["questionId"].get<std::string>());
  EXPECT_EQ(order.mid(order.size() - 3), (QStringList{"q1", "q2", "q4"}));
  EXPECT_EQ(practice->answerIds.size(), 3);  // each answer once
  EXPECT_TRUE(n->state().pendingAnswers.questions.isEmpty());
}

TEST_F(PracticeSessionTest, AnAnswerKeptOfflineClearsItsWrongMarkOnlyWhenRightAndAfterItHasGoneOut) {
  const struct {
    const char* name;
    const char* answer;
    bool clears;
  } cases[] = {{"right", "B", true}, {"wrong", "A", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeSessionParams p = byIds({"q1"});
    p.removeOnRight = true;
    p.sessionId = QString::fromLatin1(c.name);
    auto n = openNew(p);
    auto box = outbox();
    practice->offline = true;
    server->clearRequests();
    EXPECT_FALSE(test::waitFor(n->submitAnswer(QString::fromLatin1(c.answer))));
    // A right answer leaves two entries, the answer and the clearing of its wrong mark; a wrong
    // one leaves the answer alone. The second entry may follow after submitAnswer has returned, so
    // the count is awaited.
    ASSERT_TRUE(test::waitUntil([&] { return box->pendingCount() == (c.clears ? 2 : 1); }));

    practice->offline = false;
    EXPECT_TRUE(test::waitFor(box->flush()));
    QStringList order;
    for (const auto& r : server->requests()) {
      if (r.path == QLatin1String("/v1/answers") || r.path == QLatin1String("/v1/user/clear-state")) order << r.path;
    }
    // Refused while offline, then the answer, and only then (if right) the mark cleared.
    const QStringList tail = c.clears ? QStringList{"/v1/answers", "/v1/user/clear-state"} : QStringList{"/v1/answers"};
    EXPECT_EQ(order.mid(order.lastIndexOf(QStringLiteral("/v1/answers"))), tail);
    const auto clears = server->requests(QStringLiteral("/v1/user/clear-state"));
    // The log runs from before the answer was given, so a clearing tried too early, while the
    // server was away, would be counted as well.
    ASSERT_EQ(clears.size(), c.clears ? 1 : 0);
    if (c.clears) { EXPECT_EQ(clears[0].body, (Json{{"type", "removeAnswerResult"}, {"id", "q1"}})); }
    EXPECT_TRUE(n->state().pendingAnswers.questions.isEmpty());
  }
}

// A local queue that cannot be written does not swallow answers: each is
// still sent, waits in memory while the server is away, and the state says
// that answers are not kept offline.
TEST_F(PracticeSessionTest, AnUnwritableQueueStillSendsEveryAnswerAndSaysItKeepsNoneOffline) {
  struct Case {
    const char* name;
    const char* damage;
  };
  // The trigger makes each insert fail while the table can still be read; without the table,
  // reading fails too. The session has to cope with both.
  const std::vector<Case> cases = {
      {"writes refused",
       "CREATE TRIGGER refuse_outbox BEFORE INSERT ON answer_outbox BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END;"},
      {"table gone", "DROP TABLE answer_outbox;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The schema is built first and damaged afterwards, in a database file named after the case.
    // The container is made anew below, because providers already read from the old one could keep
    // the earlier database.
    userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".db")),
                                                SqliteDatabase::Mode::ReadWriteCreate,
                                                UserDatabaseBootstrap::prepareSchema));
    test::waitFor(userDb->run([&](SqliteConnection& conn) { conn.executeScript(QString::fromLatin1(c.damage)); }));
    subscriptions.clear();
    container = makeContainer();
    // The server outlives the container, so the ids it took in the case before would spoil the
    // counts of 1 and 2 below.
    practice->answerIds.clear();
    auto n = openNew(byIds({"q1", "q2"}));

    EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("B"))));
    EXPECT_EQ(practice->answerIds.size(), 1) << "the answer reached the server";
    EXPECT_FALSE(n->state().pendingAnswers.keptOffline);
    EXPECT_EQ(n->state().pendingAnswers.waiting, 0);

    // Offline, the answer is not shown as saved: it waits in memory and goes later.
    practice->offline = true;
    n->jumpToQuestion(1);
    EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("AC"))));
    EXPECT_EQ(n->state().pendingAnswers.waiting, 1);
    EXPECT_EQ(n->state().pendingAnswers.questions, QSet<QString>{QStringLiteral("q2")});
    practice->offline = false;
    EXPECT_TRUE(test::waitFor(outbox()->flush()));
    EXPECT_EQ(practice->answerIds.size(), 2);
    EXPECT_EQ(n->state().pendingAnswers.waiting, 0);
    EXPECT_TRUE(n->state().pendingAnswers.questions.isEmpty());
  }
}

// Answers the server refuses are set aside after three refusals, shown as not
// saved, and sent again when the user retries.
TEST_F(PracticeSessionTest, RefusedAnswersAreSetAsideShownAndSentAgainOnRetry) {
  auto n = openNew(byIds({"q1", "q2"}));
  auto box = outbox();
  practice->refuseAnswers = true;
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("B"))));
  EXPECT_EQ(n->state().pendingAnswers.waiting, 1) << "one refusal is not enough";
  // The submit above was the first refusal, so the loop starts at 1: with the limit of three it
  // flushes twice more. The answer then moves from waiting to setAside.
  for (int i = 1; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(box->flush());
  EXPECT_EQ(n->state().pendingAnswers.waiting, 0);
  EXPECT_EQ(n->state().pendingAnswers.setAside, 1);
  EXPECT_EQ(n->state().pendingAnswers.questions, QSet<QString>{QStringLiteral("q1")});

  // Set aside, it holds back nothing kept after it.
  practice->refuseAnswers = false;
  n->jumpToQuestion(1);
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("AC"))));
  // Just the answer to q2 has arrived; the one to q1 stays aside until retryUploads, even though
  // the server would take it now.
  EXPECT_EQ(practice->answerIds.size(), 1);

  test::waitFor(n->retryUploads());
  EXPECT_EQ(practice->answerIds.size(), 2);
  EXPECT_EQ(n->state().pendingAnswers, PendingAnswers{});
}

TEST_F(PracticeSessionTest, ARecordThatCouldNotBeCreatedWaitsBeforeItsAnswers) {
  practice->offline = true;
  auto n = open(byIds({"q1"}));
  EXPECT_FALSE(n->recordReady());
  EXPECT_FALSE(test::waitFor(n->submitAnswer(QStringLiteral("B"))));
  auto box = outbox();
  const auto kept = test::waitFor(box->entries());
  // The record has to go first, since the answer names it by its examId. Both are kept because the
  // record could not be created when the set was opened.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].kind, AnswerOutbox::Kind::ExamRecord);
  EXPECT_EQ(kept[1].kind, AnswerOutbox::Kind::Answer);
  EXPECT_EQ(kept[1].body["examId"], toStd(kept[0].examId));

  // Kept entries survive the session and the app: a new container finds and sends them.
  practice->offline = false;
  subscriptions.clear();
  n.reset();
  // The new container builds its own outbox, which has to find the two entries in the user
  // database. The id that arrives is the one stored with the entry.
  container = makeContainer();
  auto reopened = outbox();
  EXPECT_TRUE(test::waitFor(reopened->flush()));
  EXPECT_TRUE(practice->exams.contains(kept[0].examId));
  EXPECT_EQ(practice->answerIds, QStringList{kept[1].itemId});
}

TEST_F(PracticeSessionTest, LateRepliesLandOnTheQuestionTheyStartedOn) {
  auto n = openNew(byIds({"q1", "q2", "q4"}));
  practice->favoriteDelayMs = 300;
  // The call starts at once and takes the question current at that moment, q1. The jump happens
  // during the 300 ms the reply takes, so a reply applied to the current question would land on
  // q4.
  auto toggling = n->toggleFavorite();
  n->jumpToQuestion(2);
  EXPECT_EQ(test::waitFor(std::move(toggling)), QString());
  EXPECT_TRUE(n->state().questions[0].isFavorite);
  EXPECT_FALSE(n->state().questions[2].isFavorite);

  // A failed toggle keeps the flag and says so.
  practice->offline = true;
  n->jumpToQuestion(0);
  EXPECT_FALSE(test::waitFor(n->toggleFavorite()).isEmpty());
  EXPECT_TRUE(n->state().questions[0].isFavorite);

  // An answer, a favourite and a draft started together each stay on their own question.
  practice->offline = false;
  practice->favoriteDelayMs = 200;
  n->jumpToQuestion(1);
  auto answering = n->submitAnswer(QStringLiteral("AC"));
  auto favoring = n->toggleFavorite();
  n->jumpToQuestion(2);
  // Each of the three calls starts before any is awaited: the answer and the favourite while q2 is
  // current, the draft after the move to q4. Their replies may come in any order.
  auto drafting = n->saveDraft(QStringLiteral("[1]"));
  test::waitFor(std::move(answering));
  test::waitFor(std::move(favoring));
  test::waitFor(std::move(drafting));
  const auto& qs = n->state().questions;
  EXPECT_TRUE(qs[1].isAnswered && qs[1].isFavorite && !qs[1].note);
  EXPECT_TRUE(!qs[2].isAnswered && !qs[2].isFavorite && qs[2].note == QStringLiteral("[1]"));
  EXPECT_EQ(n->state().currentIndex, 2);
}

TEST_F(PracticeSessionTest, PositionSavesGoOutOneAtATimeAndTheLastOneCarriesTheLatestPosition) {
  auto n = openNew(byIds({"q1", "q2", "q4"}));
  practice->savedPositions.clear();
  // The delay keeps the save for index 1 under way while the moves to 2 and 0 arrive. Sending each
  // move would give 1, 2, 0.
  practice->progressDelayMs = 300;
  n->jumpToQuestion(1);
  n->jumpToQuestion(2);
  n->jumpToQuestion(0);
  ASSERT_TRUE(test::waitUntil([&] { return practice->savedPositions.size() >= 2; }));
  QTest::qWait(700);  // room for a further save, should one still go out
  // The middle move never went out on its own: it waited behind the first
  // save and was covered by the one that left after it.
  EXPECT_EQ(practice->savedPositions, (QList<int>{1, 0}));
  EXPECT_EQ(n->state().currentIndex, 0);
}

TEST_F(PracticeSessionTest, EssayMarksRecountOnlyWhenEverySubAnswerIsMarked) {
  auto n = openNew(byIds({"q3"}));
  const QList<SubQuestionAnswer> typed = {{0, 0, QStringLiteral("1"), QStringLiteral("答一"), std::nullopt},
                                          {1, 1, std::nullopt, QStringLiteral("答二"), std::nullopt}};
  EXPECT_FALSE(test::waitFor(n->submitEssayAnswer(typed)));
  const auto upload = server->requests(QStringLiteral("/v1/answers")).back().body;
  // An unmarked essay is sent with result 0, the value a wrong choice answer also has, but its
  // local verdict stays unset.
  EXPECT_EQ(upload["result"], 0);
  EXPECT_EQ(toQString(upload["content"].get<std::string>()), encodeSubQuestionAnswers(typed));
  EXPECT_EQ(n->state().questions[0].content->id, toQString(upload["id"].get<std::string>()));
  EXPECT_FALSE(n->state().questions[0].isCorrect.has_value());

  // The verdict needs each sub-answer marked: one mark of two leaves it open, two right ones make
  // the question right, and one wrong one makes it wrong and takes it back out of rightCount.
  test::waitFor(n->updateEssayAnswerMarks({typed[0].copyWith({.isCorrect = true}), typed[1]}));
  EXPECT_FALSE(n->state().questions[0].isCorrect.has_value());
  test::waitFor(n->updateEssayAnswerMarks({typed[0].copyWith({.isCorrect = true}), typed[1].copyWith({.isCorrect = true})}));
  EXPECT_EQ(n->state().questions[0].isCorrect, true);
  EXPECT_EQ(n->state().rightCount, 1);
  test::waitFor(n->updateEssayAnswerMarks({typed[0].copyWith({.isCorrect = true}), typed[1].copyWith({.isCorrect = false})}));
  EXPECT_EQ(n->state().questions[0].isCorrect, false);
  EXPECT_EQ(n->state().rightCount, 0);
}

TEST_F(PracticeSessionTest, TheLastDailyAnswerCompletesTheDay) {
  struct Case {
    const char* name;
    Json reply;
    bool completes;
    const char* error;
  };
  // The payload may sit under data or at the top level, and a code of 0 counts as success even
  // beside success false. The refusal text loses its surrounding spaces before it is shown. A null
  // error stands for a state without one.
  const std::vector<Case> cases = {
      {"data object", Json::parse(R"({"code":0,"msg":"ok","data":{"completed":true,"streak":4}})"), true, nullptr},
      {"success false, code 0", Json::parse(R"({"success":false,"code":0,"data":{"completed":true,"streak":4}})"), true,
       nullptr},
      {"top level", Json::parse(R"({"success":true,"dailyPracticeId":"d1","examId":"x","completed":true,"streak":4})"),
       true, nullptr},
      {"not completed", Json::parse(R"({"code":0,"msg":"ok","data":{"completed":false}})"), false,
       "还有题目未完成，请检查最后一题是否已成功保存"},
      {"refused", Json::parse(R"({"code":7,"msg":" 今日已打卡 "})"), false, "Exception: 今日已打卡"},
      {"no payload", Json::parse(R"({"success":true})"), false, "Exception: 每日打卡结算返回数据异常"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    practice->dailyReply = c.reply;
    // The set has one question, so its first answer is also the last and settles the day.
    PracticeSessionParams p = byIds({"q4"}, QStringLiteral("daily"));
    p.dailyPracticeId = QStringLiteral("d1");
    p.sessionId = QString::fromLatin1(c.name);
    auto n = openNew(p);
    const auto completion = test::waitFor(n->submitAnswer(QStringLiteral("A")));
    EXPECT_EQ(completion.has_value(), c.completes);
    if (completion) { EXPECT_EQ(completion->streak, 4); }
    EXPECT_EQ(n->state().error, c.error ? std::optional<QString>(QString::fromUtf8(c.error)) : std::nullopt);
    const auto sent = server->requests(QStringLiteral("/v1/daily-practice/complete")).back().body;
    EXPECT_EQ(sent, (Json{{"dailyPracticeId", "d1"}, {"examId", toStd(*n->examId())}, {"timeZone", "Asia/Shanghai"}}));
  }
}

// Opening a set decodes the options of the question shown and of its
// neighbours only; the rest are decoded when shown, and one that cannot be
// decoded leaves the others as they are.
TEST_F(PracticeSessionTest, OpeningASetDecodesTheOptionsOfWhatIsShown) {
  auto damage = questionDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("UPDATE Question SET content = '[{\"key\":' WHERE id = 'q4'"));
  });
  test::waitFor(std::move(damage));
  QStringList decoded;
  AnswerServiceSqlite::setDecodingProbeForTesting([&decoded](const QString& id) { decoded << id; });
  // The probe is global and refers to the local list of decoded ids. The destructor removes it on
  // leaving the test, also when an assertion returns early; otherwise a later decoding would write
  // into a list that is gone.
  struct ProbeReset {
    ~ProbeReset() { AnswerServiceSqlite::setDecodingProbeForTesting(nullptr); }
  } reset;
  PracticeSessionParams params = byIds({"q1", "q2", "q3", "q4", "q5"});
  // Index 3 is q4, so its neighbours are q3 and q5; q1 and q2 must stay undecoded.
  params.initialIndex = 3;
  auto n = open(params);
  const PracticeSessionState& s = n->state();
  ASSERT_EQ(idsOf(s), (QStringList{"q1", "q2", "q3", "q4", "q5"}));
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.currentIndex, 3);
  decoded.sort();
  EXPECT_EQ(decoded, (QStringList{"q3", "q4", "q5"}));
  EXPECT_FALSE(s.questions[0].answers.isDecoded());
  EXPECT_TRUE(s.questions[3].answers.empty());
  EXPECT_FALSE(s.questions[3].answers.error().isEmpty());
  EXPECT_EQ(s.questions[4].answers.size(), 1u);
  EXPECT_TRUE(s.questions[4].answers.error().isEmpty());
  // Shown later: decoded then, whole.
  EXPECT_EQ(s.questions[1].answers.size(), 3u);
  EXPECT_EQ(s.questions[1].rightAnswer(), "AC");
}

// A resumed set decodes the options of the question it opens on and of its
// neighbours, the rest when shown, all from the one read of its questions;
// options that cannot be decoded are their question's trouble alone.
TEST_F(PracticeSessionTest, AResumedSetDecodesTheOptionsOfWhatIsShown) {
  auto damage = questionDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("UPDATE Question SET content = '[{\"key\":' WHERE id = 'q4'"));
  });
  test::waitFor(std::move(damage));
  auto answered = [](std::initializer_list<const char*> ids) {
    Json answers = Json::array();
    for (const char* id : ids) {
      answers.push_back({{"questionId", id}, {"id", std::string("a-") + id}, {"content", "A"}, {"result", 1},
                         {"useTime", "2026-01-01T08:00:00"}});
    }
    return answers;
  };
  struct Case {
    const char* name;
    Json exam;        // the saved record, without its id
    Json answers;
    QStringList ids;  // the set resumed; empty: q4, then a random fill of four
    int current;
    int questionQueries;  // the set, and the fill of an older record
  };
  // With 4 answers for a total of 4 there is nothing to fill, so one query is enough, and with no
  // question left open the session starts at 0. One answer for a total of 5 needs a second query
  // for the other four and starts behind the answered q4, at 1.
  const std::vector<Case> cases = {
      {"stored ids",
       {{"totalQuestions", 5},
        {"questionIds", R"({"version":"1.0","questionIds":["q1","q2","q3","q4","q5"],"currentIndex":3})"}},
       Json::array(), {"q1", "q2", "q3", "q4", "q5"}, 3, 1},
      {"older record, all answered", {{"totalQuestions", 4}}, answered({"q2", "q4", "q5", "q1"}),
       {"q2", "q4", "q5", "q1"}, 0, 1},
      {"older record with a fill", {{"totalQuestions", 5}}, answered({"q4"}), {}, 1, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString examId = QStringLiteral("resumed%1").arg(++n);
    Json exam = c.exam;
    exam["id"] = toStd(examId);
    practice->serveDetail(examId);
    practice->detailReply = Json{{"code", 0}, {"msg", "ok"}, {"data", {{"exam", exam}, {"answers", c.answers}}}};
    questionQueries = 0;
    test::DecodedOptionsRecorder decoded;
    auto session = open(resuming(examId));
    const PracticeSessionState& s = session->state();
    EXPECT_FALSE(s.error);
    const QStringList ids = idsOf(s);
    if (c.ids.isEmpty()) {
      ASSERT_EQ(ids.size(), 5);
      EXPECT_EQ(ids.front(), "q4");
    } else {
      ASSERT_EQ(ids, c.ids);
    }
    ASSERT_EQ(s.currentIndex, c.current);
    EXPECT_EQ(questionQueries.load(), c.questionQueries);
    // The window is cut at both ends of the set. Index 3 of five gives 2 to 4, thus three ids;
    // index 0 gives 0 to 1, thus two.
    const int from = std::max(0, c.current - 1);
    const int to = std::min(static_cast<int>(ids.size()) - 1, c.current + 1);
    QStringList shown = ids.mid(from, to - from + 1);
    shown.sort();
    EXPECT_EQ(decoded.sortedIds(), shown);
    for (const SessionQuestion& q : s.questions) {
      const QString id = q.question.id();
      SCOPED_TRACE(id.toStdString());
      // This has to come before the checks below: empty() decodes the options if that has not
      // happened yet, after which isDecoded would be true for each question.
      EXPECT_EQ(q.answers.isDecoded(), shown.contains(id));
      // q4 lies inside the decoded window in each of the three cases, so its damage is met on
      // opening. The other questions must not be affected.
      const bool broken = id == QLatin1String("q4");
      EXPECT_EQ(q.answers.empty(), broken);
      EXPECT_EQ(q.answers.error().isEmpty(), !broken);
      EXPECT_EQ(optionsErrorText(q), broken ? QStringLiteral("选项加载失败: 选项内容无法读取") : QString());
    }
  }
}

}  // namespace
}  // namespace pellbrook
