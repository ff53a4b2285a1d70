// The wrong-answer book and the favourites as a user meets them, against the
// dev server and through the app's own page models: questions answered wrong
// in a chapter practice appear in the book under every grouping; a group
// practised with remove-on-right loses the question answered right; a question
// made a favourite on the practice screen is listed, and removed, on the
// favourites page.
#include <gtest/gtest.h>

#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "data/areas/attempts/answer_outbox.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/favorites/favorites_page_model.h"
#include "ui/pages/wrong_answers/wrong_answers_page_model.h"

namespace pellbrook {
namespace {

using test::keysFor;

class QuestionCollectionsFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    signInGuest("device-1");
    auto subject = test::waitFor(test::waitFor(state::awaitFuture(*container, subjectServiceProvider))
                                     ->getById(QStringLiteral("sub-rs")));
    ASSERT_TRUE(subject);
    container->read(currentSubjectProvider)->set(*subject);
  }

  // Answers the shown set's first questions right (true) or wrong (false).
  void answerInOrder(PracticePageModel& screen, const QList<bool>& verdicts) {
    for (int i = 0; i < verdicts.size(); ++i) {
      ASSERT_EQ(screen.currentIndex(), i);
      test::waitFor(screen.answer(i, keysFor(screen.questions()->at(i), verdicts[i])));
      ASSERT_EQ(screen.questions()->questionAt(i).value("isCorrect"), verdicts[i]);
      ASSERT_EQ(screen.questions()->questionAt(i).value("uploadPending"), false);
      screen.next();
    }
  }

  static QStringList shown(const WrongAnswersPageModel& book) {
    QStringList groups;
    for (const QVariant& g : book.groups()) {
      groups << g.toMap().value("title").toString() + QLatin1Char(' ') + g.toMap().value("subtitle").toString();
    }
    return groups;
  }
};

TEST_F(QuestionCollectionsFlowTest, AWrongAnswerIsInTheBookUntilItIsPractisedRightWithRemoveOnRight) {
  // Chapter 数据表示: q0001 and q0002 wrong, q0003 right.
  router.push(QStringLiteral("/question_bank/subject/sub-rs/chapter/rs-c1-1/practice?name=%E6%95%B0%E6%8D%AE%E8%A1%A8%E7%A4%BA"));
  answerInOrder(openPractice(), {false, false, true});
  leavePractice();

  router.go(QStringLiteral("/profile/wrong_answers"));
  WrongAnswersPageModel book(container, &router);
  const auto showsGroups = [&](int count) { return book.status() == "ready" && book.groups().size() == count; };
  ASSERT_TRUE(test::waitUntil([&] { return showsGroups(2); }))
      << book.status().toStdString() << " " << book.errorText().toStdString() << " " << book.groups().size();
  // Equal counts: in the server's order, the latest mistake first.
  EXPECT_EQ(shown(book), (QStringList{"2023年下半年 软件设计师 下午卷 错题 1 道", "2023年上半年 软件设计师 上午卷 错题 1 道"}));
  book.selectFilter(1);
  ASSERT_TRUE(test::waitUntil([&] { return showsGroups(1); }));
  EXPECT_EQ(shown(book), QStringList{"进制转换 错题 2 道"});
  book.selectFilter(2);
  ASSERT_TRUE(test::waitUntil([&] { return showsGroups(1) && book.filterIndex() == 2; }));
  EXPECT_EQ(shown(book), QStringList{"数据表示 错题 2 道"});

  // Practised with the switch on: q0001 right, q0002 wrong again.
  ASSERT_TRUE(test::waitUntil([&] { return !book.settingLoading(); }));
  book.setRemoveOnRight(true);
  book.practiseGroup(0);
  PracticePageModel& again = openPractice();
  ASSERT_EQ(again.totalQuestions(), 2);
  answerInOrder(again, {true, false});
  // The right answer's wrong-answer mark is cleared behind it, through the outbox.
  auto outbox = test::waitFor(state::awaitFuture(*container, answerOutboxProvider));
  ASSERT_TRUE(test::waitUntil([&] { return outbox->pendingCount() == 0; }));
  leavePractice();
  ASSERT_TRUE(test::waitUntil([&] { return shown(book) == QStringList{"数据表示 错题 1 道"}; })) << shown(book).join(", ").toStdString();
  EXPECT_EQ(book.groupList().front().questionIds, QStringList{"q0002"});
}

TEST_F(QuestionCollectionsFlowTest, AFavouriteMadeWhilePractisingIsListedAndRemovedFromThePage) {
  router.push(QStringLiteral("/question_bank/subject/sub-rs/chapter/rs-c1-1/practice?name=%E6%95%B0%E6%8D%AE%E8%A1%A8%E7%A4%BA"));
  PracticePageModel& screen = openPractice();
  screen.toggleFavorite();
  ASSERT_TRUE(test::waitUntil([&] { return screen.currentIsFavorite(); }));
  leavePractice();

  router.go(QStringLiteral("/profile/favorites"));
  FavoritesPageModel favourites(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return favourites.status() == "ready" && favourites.serviceStatus() == "ready"; }))
      << favourites.status().toStdString() << favourites.errorText().toStdString();
  ASSERT_EQ(favourites.questions().size(), 1);
  EXPECT_EQ(favourites.questions()[0].toMap().value("id").toString(), QStringLiteral("q0001"));
  EXPECT_EQ(favourites.questions()[0].toMap().value("chapterLine").toString(), QStringLiteral("章节: 数据表示"));

  test::waitFor(favourites.removeFavoriteTask(QStringLiteral("q0001")));
  ASSERT_TRUE(test::waitUntil([&] { return favourites.status() == "empty"; }));
  EXPECT_TRUE(get(QStringLiteral("/v1/favorites/list/sub-rs"))["questionIds"].empty());
}

}  // namespace
}  // namespace pellbrook
