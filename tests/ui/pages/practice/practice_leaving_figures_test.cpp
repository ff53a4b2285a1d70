/*
 * Checks that leaving a practice set makes the figures that count answers load again. SetUp
 * replaces the fixture's container with one whose providers count their builds in a shared map,
 * then subscribes to each of them. A test copies the map, goes back from the practice page and
 * waits for the counts to pass the copy. One test does this for several kinds of set; the other
 * delays the server's reply to an answer to check that the reload comes after it and happens once.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "data/areas/attempts/attempts_providers.h"
#include "data/areas/catalogue/catalogue_providers.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/messages/messages_providers.h"
#include "data/areas/knowledge_points/knowledge_points_providers.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "data/areas/wrong_answers/wrong_answers_providers.h"
#include "data/storage/subject_providers.h"
#include "support/practice_page_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Turns a plain value into the task a provider recipe returns; it has nothing to wait for.
template <class T>
QCoro::Task<T> ready(T value) {
  co_return value;
}

// Leaving a practice set, whichever kind, makes every figure that counts
// answers fresh: each figure's recipe counts its builds, and every figure is
// listened to (as the pages showing it would), so a dropped value is built
// again at once.
class PracticeLeavingFiguresTest : public test::PracticePageFixture {
 protected:
  using Builds = std::map<std::string, int>;

  void SetUp() override {
    PracticePageFixture::SetUp();
    // The base SetUp has already made a container. It is disposed before the counting one takes
    // its place.
    shared->dispose();
    auto builds = builds_;
    // Captures the shared pointer to the map, not the fixture, so the recipes that copy this
    // lambda keep the counts alive themselves.
    auto counted = [builds](std::string name) { ++(*builds)[name]; };
    shared = std::shared_ptr<state::Container>(makeContainer({
        authServiceOnClient(),
        currentUserWithoutAnalytics(),
        currentSubjectProvider.overrideWith(
            [](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(std::nullopt); }),
        // The home figures are read again through the unread count they
        // watch, as the real ones are.
        unreadMessageCountProvider.overrideWith([](state::Ref&) { return ready(0); }),
        homeStatsProvider.overrideWith([counted, this](state::Ref& ref) {
          counted("home figures");
          // Notes the server's answer count at the moment of the build, which later shows whether
          // the build came before or after an answer arrived.
          answersOnServerAtHomeBuild_.push_back(static_cast<int>(practice->answerIds.size()));
          ref.watch(unreadMessageCountProvider);
          return ready(HomeStats{});
        }),
        wrongAnswersProvider.overrideWith([counted](state::Ref&, const QuestionGrouping& grouping) {
          // The grouping is part of the key, so each grouping's book is counted by itself and one
          // reload cannot stand in for another.
          counted("wrong-answer book by " + std::to_string(static_cast<int>(grouping)));
          return ready(WrongAnswersState{});
        }),
        chapterListFlatProvider.overrideWith([counted](state::Ref&, const QString& subjectId) {
          counted("chapter list " + subjectId.toStdString());
          return ready(std::vector<FlatChapter>{});
        }),
        chapterTreeProvider.overrideWith([counted](state::Ref&, const QString& subjectId) {
          counted("chapter tree " + subjectId.toStdString());
          return ready(std::vector<ChapterNode>{});
        }),
        knowledgePointListProvider.overrideWith([counted](state::Ref&, const QString& subjectId) {
          counted("knowledge-point list " + subjectId.toStdString());
          return ready(std::vector<FlatKnowledgePoint>{});
        }),
        knowledgePointTreeProvider.overrideWith([counted](state::Ref&, const QString& subjectId) {
          counted("knowledge-point tree " + subjectId.toStdString());
          return ready(std::vector<KnowledgePointTreeNode>{});
        }),
        practiceHistoryProvider.overrideWith([counted](state::Ref&) {
          counted("practice history");
          return ready(PracticeHistoryState{});
        }),
    }));
    // The values do not matter here; listening only keeps each provider in use.
    auto ignore = [](const auto&) {};
    figures_.push_back(shared->listen(homeStatsProvider, ignore));
    for (QuestionGrouping grouping : kQuestionGroupings) {
      figures_.push_back(shared->listen(wrongAnswersProvider(grouping), ignore));
    }
    // The sets opened below all belong to s1. The figures of s2 are listened to as well, so they
    // too must be loaded again.
    for (const QString& subjectId : {QStringLiteral("s1"), QStringLiteral("s2")}) {
      figures_.push_back(shared->listen(chapterListFlatProvider(subjectId), ignore));
      figures_.push_back(shared->listen(chapterTreeProvider(subjectId), ignore));
      figures_.push_back(shared->listen(knowledgePointListProvider(subjectId), ignore));
      figures_.push_back(shared->listen(knowledgePointTreeProvider(subjectId), ignore));
    }
    figures_.push_back(shared->listen(practiceHistoryProvider, ignore));
    // The paper list reloads in place: each load publishes its list.
    (*builds)["past papers"] = 0;
    // Counts published lists, not builds. The zero entry set before it puts the key in the map
    // even if nothing has been published yet.
    figures_.push_back(shared->listen(pastPapersProvider, [builds](const auto&) { ++(*builds)["past papers"]; }));
  }

  void TearDown() override {
    // The subscriptions belong to the container, so they are dropped before the base class tears
    // its own things down.
    figures_.clear();
    PracticePageFixture::TearDown();
  }

  std::shared_ptr<Builds> builds_ = std::make_shared<Builds>();
  // How many answers the server held each time the home figures were built.
  std::vector<int> answersOnServerAtHomeBuild_;
  // Holds the subscriptions for the length of the test; letting one go would end its listening.
  std::vector<state::Subscription> figures_;
};

TEST_F(PracticeLeavingFiguresTest, EveryFigureIsFetchedAgainAfterAnyKindOfSet) {
  struct Case {
    const char* name;
    QString location;
    QVariant extra;
  };
  const QVariantMap idSet{{"subjectId", "s1"}, {"questionIds", QStringList{"q1", "q4"}}};
  const std::vector<Case> cases = {
      {"chapter", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=c1"), {}},
      {"knowledge point", QStringLiteral("/question_bank/subject/s1/knowledge_point/k1/practice?name=k1"), {}},
      {"past paper", QStringLiteral("/question_bank/past_papers/practice/p1"),
       QVariantMap{{"subjectId", "s1"}, {"paperName", "2023年上半年"}}},
      {"AI practice", QStringLiteral("/ai_practice/practice"), idSet},
      {"wrong answers", QStringLiteral("/practice_session"),
       QVariantMap{{"subjectId", "s1"}, {"questionIds", QStringList{"q1", "q2"}}, {"title", "错题"},
                   {"removeOnRight", true}}},
      {"favourites", QStringLiteral("/practice_session"),
       QVariantMap{{"subjectId", "s1"}, {"questionIds", QStringList{"q2", "q5"}}, {"title", "收藏"}}},
      {"continued from the history", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=saved-1"),
       {}},
  };
  // Only the last case needs this: its examId=saved-1 asks for a stored attempt, answered here
  // with questions q2 and q1 and no answers yet.
  practice->serveDetail(QStringLiteral("saved-1"));
  practice->detailReply = Json{
      {"code", 0}, {"msg", "ok"},
      {"data", {{"exam", {{"id", "saved-1"}, {"questionIds", "q2,q1"}}}, {"answers", Json::array()}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& vm = openPage(c.location, c.extra, /*recordNeeded=*/false);
    ASSERT_EQ(vm.status(), QStringLiteral("ready"));
    // A copy, taken anew for each case because the counts keep growing from one case to the next.
    const Builds before = *builds_;
    // One home figure, three groupings, four figures for each of two subjects, the history and the
    // past papers: 1 + 3 + 8 + 1 + 1 = 14. A new figure or grouping listened to in SetUp changes
    // this number.
    ASSERT_EQ(before.size(), 14u) << "every figure was built as it was listened to";
    router->back();
    EXPECT_TRUE(test::waitUntil([&] {
      for (const auto& [figure, count] : before) {
        if ((*builds_)[figure] <= count) return false;
      }
      return true;
    }));
    // Checked again after the wait, so that a timeout names each figure that did not reload.
    for (const auto& [figure, count] : before) {
      EXPECT_GT((*builds_)[figure], count) << figure << " is fetched again";
    }
  }
}

// The screen left at once after an answer, while that answer is still on its
// way: the figures that count answers on the server are read again once the
// server has it, not before.
TEST_F(PracticeLeavingFiguresTest, FiguresLeftRightAfterAnAnswerCountThatAnswer) {
  // Keeps the answer on its way for 300 ms, long enough for back() to run before the server has
  // it.
  practice->answerDelayMs = 300;
  auto& vm = openChapter();
  ASSERT_EQ(vm.status(), QStringLiteral("ready"));
  const Builds before = *builds_;
  // Drops the builds made while the page opened, so that only those after the answer are recorded.
  answersOnServerAtHomeBuild_.clear();
  vm.answerQuestion(0, QStringLiteral("B"));
  router->back();
  ASSERT_TRUE(test::waitUntil([&] { return (*builds_)["home figures"] > before.at("home figures"); }));
  // An extra reload at the moment of leaving would make this + 2.
  EXPECT_EQ((*builds_)["home figures"], before.at("home figures") + 1) << "read again once";
  // One entry means one build, and its value 1 means the server already held the answer. A build
  // made too early would have recorded 0.
  EXPECT_EQ(answersOnServerAtHomeBuild_, std::vector<int>{1}) << "after the server took the answer";
  EXPECT_EQ((*builds_)["practice history"], before.at("practice history") + 1);
}

}  // namespace
}  // namespace pellbrook
