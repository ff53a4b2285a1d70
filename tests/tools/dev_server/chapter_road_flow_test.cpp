// The chapter road as a signed-in user walks it, against the dev server and
// through the app's own page models: the chapter catalogue, a chapter's
// attempt page, the practice screen (answer, leave, resume) and deleting the
// attempt. The local question bank is the seed the dev server serves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/session/current_user_provider.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/chapter_list/chapter_list_page_model.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"

namespace pellbrook {
namespace {

using test::chapterRow;
using test::expectedStatistics;
using test::keysFor;
using test::shownStatistics;

const QString kRoadPhone = QStringLiteral("13600000000");
const QString kRoadPassword = QStringLiteral("road-pass-1");

struct RoadCase {
  const char* name;
  const char* subjectId;
  const char* chapterId;
  bool tree;  // the server configuration shows the subject's chapters as a tree
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class ChapterRoadFlowTest : public test::ChapterRoadFixture, public ::testing::WithParamInterface<RoadCase> {
 protected:
  void SetUp() override {
    if (!GetParam().tree) flatChapterSubjects = {QString::fromLatin1(GetParam().subjectId)};
    ChapterRoadFixture::SetUp();

    registerAccount(kRoadPhone, kRoadPassword);
    auto user = container->read(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    test::waitFor(user->login(kRoadPhone, kRoadPassword));
    ASSERT_TRUE(user->signedIn());
  }

  Json record(const QString& examId) { return get(QStringLiteral("/v1/exams/detail-optimized/") + examId); }

  // The question index the server keeps for the attempt (-1 without one).
  int savedIndex(const QString& examId) {
    const Json detail = record(examId);
    if (detail.value("success", Json()) != true) return -1;
    const Json progress = Json::parse(detail["exam"]["questionIds"].get<std::string>(), nullptr, false);
    return progress.is_object() ? progress.value("currentIndex", -1) : -1;
  }

  // The server's chapter attempts named `name`.
  Json history(const QString& subjectId, const QString& name) {
    StatsApiService stats(*client);
    StatsApiService::HistoryFilter filter;
    filter.name = name;
    return test::waitFor(stats.getExamHistoryFiltered(subjectId, QStringLiteral("chapter"), filter)).data;
  }
};

TEST_P(ChapterRoadFlowTest, PractiseLeaveResumeAndDeleteAnAttempt) {
  const RoadCase& road = GetParam();
  const QString subjectId = QString::fromLatin1(road.subjectId);
  const QString chapterId = QString::fromLatin1(road.chapterId);
  QString chapterName;
  int total = 0;
  ASSERT_NO_FATAL_FAILURE(readSeedChapter(road.chapterId, chapterName, total));
  ASSERT_GE(total, 4) << "the road answers three questions and resumes at the fourth";

  // The catalogue: the chapter with its question count, nothing answered yet.
  router.go(QStringLiteral("/question_bank/subject/") + subjectId);
  ChapterListPageModel list(container, subjectId, &router);
  ASSERT_TRUE(test::waitUntil([&] { return list.useTree() == road.tree && list.status() == QLatin1String("ready"); }))
      << list.status().toStdString() << " " << list.errorText().toStdString();
  QVariantMap row = chapterRow(list.chapters(), chapterId);
  ASSERT_FALSE(row.isEmpty());
  EXPECT_EQ(row.value("name").toString(), chapterName);
  EXPECT_EQ(shownStatistics(row), expectedStatistics(road.tree, total, 0, 0));

  // The chapter's attempt page: no attempt yet.
  list.openChapter(chapterId, chapterName);
  ASSERT_EQ(router.visiblePage().page, QStringLiteral("AttemptListPage"));
  AttemptListPageModel attempts(container, router.visiblePage().arguments, &router);
  QStringList snackBars;
  QObject::connect(&attempts, &PageModel::message, [&](const QString& text) { snackBars << text; });
  EXPECT_EQ(attempts.title(), chapterName);
  ASSERT_TRUE(test::waitUntil([&] { return attempts.status() != QLatin1String("loading"); }));
  EXPECT_EQ(attempts.status(), QStringLiteral("empty")) << attempts.errorText().toStdString();

  // A new attempt: three answers (right, wrong, right), on to the fourth, back.
  attempts.start();
  PracticePageModel& screen = openPractice();
  ASSERT_EQ(screen.totalQuestions(), total);
  const QList<bool> verdicts{true, false, true};
  QStringList given;
  for (int i = 0; i < static_cast<int>(verdicts.size()); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(screen.currentIndex(), i);
    const QString keys = keysFor(screen.questions()->at(i), verdicts[i]);
    ASSERT_FALSE(keys.isEmpty()) << "a choice question";
    test::waitFor(screen.answer(i, keys));
    const QVariantMap answered = screen.questions()->questionAt(i);
    EXPECT_EQ(answered.value("isAnswered"), true);
    EXPECT_EQ(answered.value("isCorrect"), verdicts[i]);
    EXPECT_EQ(answered.value("uploadPending"), false) << "the answer reached the server";
    given << answered.value("myAnswer").toString();
    screen.next();
  }
  ASSERT_EQ(screen.currentIndex(), 3);
  ASSERT_TRUE(screen.notifier()->examId());
  const QString examId = *screen.notifier()->examId();
  leavePractice();
  ASSERT_EQ(router.visiblePage().page, QStringLiteral("AttemptListPage"));

  // The record on the server: three answers, and the position reached.
  const Json saved = record(examId);
  ASSERT_EQ(saved.value("success", Json()), true) << saved.dump();
  EXPECT_EQ(saved["answers"].size(), size_t(verdicts.size()));
  EXPECT_EQ(saved["exam"]["objectName"], chapterName.toStdString());
  EXPECT_TRUE(test::waitUntil([&] { return savedIndex(examId) == 3; })) << savedIndex(examId);

  // Back on the attempt page, reloaded: the attempt with its progress.
  const QString progress = QStringLiteral("3/%1").arg(total);
  auto shows = [&](int count) {
    return attempts.status() != QLatin1String("loading") && attempts.attempts().size() == count;
  };
  ASSERT_TRUE(test::waitUntil([&] { return shows(1); })) << attempts.status().toStdString();
  QVariantMap attempt = attempts.attempts().front().toMap();
  EXPECT_EQ(attempt.value("id").toString(), examId);
  EXPECT_EQ(attempt.value("title").toString(), chapterName);
  EXPECT_EQ(attempt.value("score").toString(), progress);

  // Continue: the screen resumes at the fourth question with the three answers.
  attempts.continueAttempt(examId);
  EXPECT_EQ(router.visiblePage().arguments.value("examId").toString(), examId);
  PracticePageModel& resumed = openPractice();
  EXPECT_EQ(resumed.currentIndex(), 3);
  EXPECT_EQ(resumed.totalQuestions(), total);
  EXPECT_EQ(resumed.rightCount(), 2);
  for (int i = 0; i <= static_cast<int>(verdicts.size()); ++i) {
    SCOPED_TRACE(i);
    const QVariantMap shown = resumed.questions()->questionAt(i);
    const bool answered = i < static_cast<int>(verdicts.size());
    EXPECT_EQ(shown.value("isAnswered").toBool(), answered);
    if (answered) {
      EXPECT_EQ(shown.value("isCorrect"), verdicts[i]);
      EXPECT_EQ(shown.value("myAnswer").toString(), given[i]);
    }
  }
  EXPECT_EQ(resumed.notifier()->examId(), examId) << "the same record, not a new one";
  leavePractice();
  ASSERT_TRUE(test::waitUntil([&] { return shows(1); }));
  EXPECT_EQ(attempts.attempts().front().toMap().value("score").toString(), progress);
  EXPECT_EQ(history(subjectId, chapterName)["data"].size(), 1u);

  // Delete asks first: 取消 keeps the attempt, 确定 removes it from the list and the server.
  attempts.askDelete(examId);
  EXPECT_TRUE(attempts.deleteConfirmationOpen());
  attempts.cancelDelete();
  EXPECT_FALSE(attempts.deleteConfirmationOpen());
  EXPECT_EQ(history(subjectId, chapterName)["data"].size(), 1u);
  EXPECT_TRUE(snackBars.isEmpty());
  attempts.askDelete(examId);
  ASSERT_TRUE(attempts.deleteConfirmationOpen());
  attempts.confirmDelete();
  EXPECT_FALSE(attempts.deleteConfirmationOpen());
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars.last(), QStringLiteral("删除成功"));
  EXPECT_EQ(attempts.status(), QStringLiteral("empty"));
  EXPECT_EQ(record(examId).value("success", Json()), false);
  EXPECT_TRUE(history(subjectId, chapterName)["data"].empty());

  // The catalogue beneath was fetched again when the practice was left: it
  // shows the answers, and still does back on it.
  const QString answeredStatistics = expectedStatistics(road.tree, total, 3, 2);
  EXPECT_TRUE(test::waitUntil([&] { return shownStatistics(chapterRow(list.chapters(), chapterId)) == answeredStatistics; }))
      << "fresh once the practice was left: " << shownStatistics(chapterRow(list.chapters(), chapterId)).toStdString();
  ASSERT_TRUE(router.pop());
  EXPECT_TRUE(test::waitUntil([&] { return shownStatistics(chapterRow(list.chapters(), chapterId)) == answeredStatistics; }))
      << shownStatistics(chapterRow(list.chapters(), chapterId)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogues, ChapterRoadFlowTest,
                         ::testing::Values(RoadCase{"FlatList", "sub-wg", "wg-c1-2", false},
                                           RoadCase{"Tree", "sub-rs", "rs-c1-1", true}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellbrook
