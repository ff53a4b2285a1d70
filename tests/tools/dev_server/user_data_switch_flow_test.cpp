// The user's server data follows the signed-in user: a guest's chapter
// statistics, attempts and past-paper statistics give way to another
// account's when it signs in, and the account's give way to the guest's when
// it signs out. Each time the lists
// are fetched again, and no state shown after the switch holds the other
// user's data. Against the dev server, which keeps every user's own statistics.
#include <gtest/gtest.h>

#include <QStringList>

#include "data/areas/past_papers/past_papers_providers.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "data/session/user_data_owner_provider.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/chapter_list/chapter_list_page_model.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"
#include "ui/pages/past_papers/past_papers_page_model.h"

namespace pellbrook {
namespace {

using test::chapterRow;
using test::expectedStatistics;
using test::keysFor;
using test::shownStatistics;

const QString kSwitchSubject = QStringLiteral("sub-wg");
const QString kChapter = QStringLiteral("wg-c1-2");
const QString kPhone = QStringLiteral("13700000000");
const QString kPassword = QStringLiteral("switch-pass-1");

class UserDataSwitchFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    flatChapterSubjects = {kSwitchSubject};
    ChapterRoadFixture::SetUp();
    registerAccount(kPhone, kPassword);
    user = container->read(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    ASSERT_FALSE(user->signedIn()) << "the app starts in a guest session";

    ASSERT_NO_FATAL_FAILURE(readSeedChapter(kChapter.toStdString(), chapterName, total));
    ASSERT_GE(total, 2);
    // The past papers are the current subject's: it is chosen once the one restored at start is in place.
    const Json subject = devServer->seedBank().rows("SELECT name, orderNum FROM Subject WHERE id = ?",
                                                    {kSwitchSubject.toStdString()});
    ASSERT_EQ(subject.size(), 1u);
    test::waitFor(state::awaitFuture(*container, initialSubjectProvider));
    test::waitFor(container->read(subjectSelectionProvider)
                      ->selectSubject(Subject{kSwitchSubject, QString::fromStdString(subject[0]["name"].get<std::string>()),
                                              subject[0]["orderNum"].get<int>()}));
  }

  void TearDown() override {
    papers.reset();
    attempts.reset();
    list.reset();
    ChapterRoadFixture::TearDown();
  }

  // The catalogue, and the chapter's attempt page over it, as the app opens them.
  void openPages() {
    router.go(QStringLiteral("/question_bank/subject/") + kSwitchSubject);
    list = std::make_unique<ChapterListPageModel>(container, kSwitchSubject, &router);
    ASSERT_TRUE(test::waitUntil([&] { return list->status() == QLatin1String("ready"); })) << list->status().toStdString();
    list->openChapter(kChapter, chapterName);
    ASSERT_EQ(router.visiblePage().page, QStringLiteral("AttemptListPage"));
    attempts = std::make_unique<AttemptListPageModel>(container, router.visiblePage().arguments, &router);
    ASSERT_TRUE(test::waitUntil([&] { return attempts->status() != QLatin1String("loading"); }));
    papers = std::make_unique<PastPapersPageModel>(container, &router);
    ASSERT_TRUE(test::waitUntil([&] { return papers->status() == QLatin1String("ready"); })) << papers->status().toStdString();
  }

  // Each past paper's progress as the past papers page shows it: "<id> <done>/<count>".
  QString paperFigures() const {
    QStringList figures;
    for (const QVariant& row : papers->papers()) {
      figures << row.toMap().value("id").toString() + QLatin1Char(' ') + row.toMap().value("progressText").toString();
    }
    return figures.join(QStringLiteral(", "));
  }
  bool showsPapers(const QString& expected) const {
    return papers->status() == QLatin1String("ready") && paperFigures() == expected;
  }
  // The past papers fetched again (after a practice, as the attempt page of a paper does).
  QString refreshedPaperFigures() {
    test::waitFor(container->read(pastPapersProvider)->refresh());
    EXPECT_TRUE(test::waitUntil([&] { return papers->status() == QLatin1String("ready"); }));
    return paperFigures();
  }

  // A new attempt on the chapter: the first questions answered right or wrong as given.
  void practise(const QList<bool>& verdicts) {
    attempts->start();
    PracticePageModel& screen = openPractice();
    for (int i = 0; i < verdicts.size(); ++i) {
      test::waitFor(screen.answer(i, keysFor(screen.questions()->at(i), verdicts[i])));
      ASSERT_EQ(screen.questions()->questionAt(i).value("uploadPending"), false) << "the answer reached the server";
      screen.next();
    }
    leavePractice();
  }

  QString statistics() const { return shownStatistics(chapterRow(list->chapters(), kChapter)); }
  bool shows(const QString& expected, int attemptCount) const {
    return list->status() == QLatin1String("ready") && statistics() == expected &&
           attempts->status() != QLatin1String("loading") && attempts->attempts().size() == attemptCount;
  }

  // How often the server was asked for the catalogue's statistics and for the attempts.
  int statisticsRequests() const { return console.filter(QStringLiteral("] POST /v1/chapters/list-flat")).size(); }
  int attemptRequests() const { return console.filter(QStringLiteral("] GET /v1/exams/exam/history-filtered")).size(); }

  // Everything both pages show from the moment the owner of the data changes.
  struct Shown {
    QStringList statistics;
    QStringList attempts;  // the ids of every attempt shown
    QStringList papers;    // every paperFigures() shown
  };
  std::shared_ptr<Shown> recordAfterSwitch() {
    auto shown = std::make_shared<Shown>();
    auto switched = std::make_shared<bool>(false);
    ownerWatch = container->listen(userDataOwnerProvider, [switched](const auto&) { *switched = true; });
    QObject::connect(list.get(), &ChapterListPageModel::changed, list.get(), [this, shown, switched] {
      if (*switched) shown->statistics << statistics();
    });
    QObject::connect(attempts.get(), &AttemptListPageModel::changed, attempts.get(), [this, shown, switched] {
      if (!*switched) return;
      for (const QVariant& row : attempts->attempts()) shown->attempts << row.toMap().value("id").toString();
    });
    QObject::connect(papers.get(), &PastPapersPageModel::changed, papers.get(), [this, shown, switched] {
      if (*switched) shown->papers << paperFigures();
    });
    return shown;
  }

  std::shared_ptr<CurrentUserNotifier> user;
  QString chapterName;
  int total = 0;
  std::unique_ptr<ChapterListPageModel> list;
  std::unique_ptr<AttemptListPageModel> attempts;
  std::unique_ptr<PastPapersPageModel> papers;
  state::Subscription ownerWatch;
};

TEST_F(UserDataSwitchFlowTest, SigningInAndOutShowsEachUsersOwnStatisticsAndAttempts) {
  // The guest answers two questions, one right, and sees them on both pages.
  openPages();
  const QString untouchedPapers = paperFigures();
  practise({true, false});
  ASSERT_TRUE(router.pop());
  const QString guestStatistics = expectedStatistics(false, total, 2, 1);
  ASSERT_TRUE(test::waitUntil([&] { return statistics() == guestStatistics; })) << statistics().toStdString();
  list->openChapter(kChapter, chapterName);
  ASSERT_TRUE(test::waitUntil([&] { return shows(guestStatistics, 1); }));
  const QString guestAttempt = attempts->attempts().front().toMap().value("id").toString();
  const QString guestPapers = refreshedPaperFigures();
  ASSERT_NE(guestPapers, untouchedPapers) << "the guest's answers count in the papers of their questions";

  // Another user signs in: both lists are fetched again and show that user's (empty) record.
  const QString accountStatistics = expectedStatistics(false, total, 0, 0);
  {
    const int statisticsBefore = statisticsRequests();
    const int attemptsBefore = attemptRequests();
    auto shown = recordAfterSwitch();
    test::waitFor(user->login(kPhone, kPassword));
    ASSERT_TRUE(user->signedIn());
    ASSERT_TRUE(test::waitUntil([&] { return shows(accountStatistics, 0); }))
        << statistics().toStdString() << " / " << attempts->attempts().size();
    EXPECT_GT(statisticsRequests(), statisticsBefore);
    EXPECT_GT(attemptRequests(), attemptsBefore);
    EXPECT_FALSE(shown->statistics.contains(guestStatistics)) << shown->statistics.join(" | ").toStdString();
    EXPECT_FALSE(shown->attempts.contains(guestAttempt)) << "the guest's attempt was shown to the account";
    // The account has answered nothing.
    EXPECT_TRUE(test::waitUntil([&] { return showsPapers(untouchedPapers); })) << paperFigures().toStdString();
    EXPECT_FALSE(shown->papers.contains(guestPapers)) << shown->papers.join(" | ").toStdString();
  }

  // The account answers one question right.
  practise({true});
  ASSERT_TRUE(router.pop());
  const QString ownStatistics = expectedStatistics(false, total, 1, 1);
  ASSERT_TRUE(test::waitUntil([&] { return statistics() == ownStatistics; })) << statistics().toStdString();
  list->openChapter(kChapter, chapterName);
  ASSERT_TRUE(test::waitUntil([&] { return shows(ownStatistics, 1); }));
  const QString ownAttempt = attempts->attempts().front().toMap().value("id").toString();
  ASSERT_NE(ownAttempt, guestAttempt);
  const QString ownPapers = refreshedPaperFigures();
  ASSERT_NE(ownPapers, guestPapers);

  // It signs out: back in the guest session, the guest's data is fetched again.
  {
    const int statisticsBefore = statisticsRequests();
    const int attemptsBefore = attemptRequests();
    auto shown = recordAfterSwitch();
    test::waitFor(user->logout());
    ASSERT_FALSE(user->signedIn());
    ASSERT_TRUE(test::waitUntil([&] { return shows(guestStatistics, 1); }))
        << statistics().toStdString() << " / " << attempts->attempts().size();
    EXPECT_EQ(attempts->attempts().front().toMap().value("id").toString(), guestAttempt);
    EXPECT_GT(statisticsRequests(), statisticsBefore);
    EXPECT_GT(attemptRequests(), attemptsBefore);
    EXPECT_FALSE(shown->statistics.contains(ownStatistics)) << shown->statistics.join(" | ").toStdString();
    EXPECT_FALSE(shown->attempts.contains(ownAttempt)) << "the account's attempt was shown after it signed out";
    // Fetched again under the guest's session, not under the account's last token.
    EXPECT_TRUE(test::waitUntil([&] { return showsPapers(guestPapers); })) << paperFigures().toStdString();
    EXPECT_FALSE(shown->papers.contains(ownPapers)) << shown->papers.join(" | ").toStdString();
  }
}

}  // namespace
}  // namespace pellbrook
