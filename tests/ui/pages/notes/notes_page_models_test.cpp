/*
 * Drives the drafts, notes and all-notes page models against stored drawings and a fake comment
 * service, and checks both what they list and where they lead. Each test stores its data first,
 * builds the model, then waits for its status to settle, because the lists are loaded
 * asynchronously. Actions such as reviewing or practising are judged by the page and arguments the
 * router ends up with. The fixture's router, subject and services are shared state, so the steps
 * within a test depend on their order.
 */
#include "ui/pages/notes/all_notes_page_model.h"
#include "ui/pages/notes/notes_page_models.h"

#include <gtest/gtest.h>

#include "support/notes_collections_fixture.h"

namespace pellbrook {
namespace {

// Joins each group's name and subtitle into one string, so that a single comparison covers the
// order, the titles and the counts.
QStringList cardTitles(const QVariantList& groups) {
  QStringList t;
  for (const QVariant& g : groups) t << g.toMap().value("name").toString() + " " + g.toMap().value("subtitle").toString();
  return t;
}

class NotesPagesTest : public test::NotesCollectionsFixture {
 protected:
  // The base set-up runs first. The drafts route is then pushed so that the tests start from a
  // known path and can tell whether an action left it.
  void SetUp() override {
    NotesCollectionsFixture::SetUp();
    router.push(QStringLiteral("/profile/drafts"));
  }
};

TEST_F(NotesPagesTest, DraftsPageGroupsByTheChosenGroupingAndReviewsAGroup) {
  storeDrawing("n1", "q4", 30);
  storeDrawing("n2", "q5", 20);
  storeDrawing("n3", "q1", 10);
  DraftsPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  // q4 and q5 share a paper, so three drawings make two groups.
  EXPECT_EQ(cardTitles(vm.groups()), (QStringList{"2024年上半年 上午卷 草稿纸数量：2", "2023年上半年 上午卷 草稿纸数量：1"}));

  vm.selectFilter(2);
  EXPECT_EQ(vm.filterIndex(), 2);
  // Status and size are not enough to wait for: both groupings give two groups and the model was
  // ready before the change. The chapter title is what shows that the new grouping has arrived.
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && vm.groups().size() == 2 && cardTitles(vm.groups())[0].startsWith("第二章"); }));
  EXPECT_EQ(cardTitles(vm.groups()), (QStringList{"第二章 数据结构 草稿纸数量：2", "第一章 计算机组成 草稿纸数量：1"}));
  // An index outside the groupings is ignored and leaves the chosen one in place.
  vm.selectFilter(7);  // no such grouping
  EXPECT_EQ(vm.filterIndex(), 2);

  vm.reviewGroup(0);
  const auto review = router.visiblePage();
  ASSERT_EQ(review.page, QStringLiteral("QuestionGroupReviewPage"));
  EXPECT_EQ(review.arguments.value("title").toString(), QStringLiteral("第二章 数据结构"));
  // The review page gets the ids of the first group under the new grouping, not those of the group
  // that stood first before.
  EXPECT_EQ(review.arguments.value("questionIds").toStringList(), (QStringList{"q4", "q5"}));
  EXPECT_EQ(review.arguments.value("description").toString(),
            QStringLiteral("本组共 2 条草稿纸关联题。先单题查看，再决定整组回刷。"));
  EXPECT_EQ(review.arguments.value("practiceTitle").toString(), QStringLiteral("草稿纸分组练习"));
}

TEST_F(NotesPagesTest, ACardPractisesItsGroupInPlaceOfThePageOnlyWithASubject) {
  storeDrawing("n1", "q4", 30);
  DraftsPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));

  vm.practiseGroup(0);
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  const QVariantMap args = router.visiblePage().arguments;
  // The practice takes its title from the group, its subject from the current selection and its
  // questions from the group's ids.
  EXPECT_EQ(args.value("title").toString(), QStringLiteral("2024年上半年 上午卷"));
  EXPECT_EQ(args.value("subjectId").toString(), QStringLiteral("s1"));
  EXPECT_EQ(args.value("selection").toMap().value("questionIds").toStringList(), (QStringList{"q4"}));
  // Not pushed over the drafts page: leaving the practice does not come back to it.
  EXPECT_FALSE(router.canPop());

  router.go(QStringLiteral("/profile/drafts"));
  // Without a subject the same call must leave the route alone. The path was put back to the
  // drafts page first, so a practice opened by mistake would show.
  subject->set(std::nullopt);
  vm.practiseGroup(0);
  EXPECT_EQ(router.path(), QStringLiteral("/profile/drafts"));
}

// The count is of questions, not comments: two comments on q2 give one group with a count of 1.
// The later half takes the same model through failure and then an empty result, each by way of
// retry().
TEST_F(NotesPagesTest, NotesPageShowsTheCommentedQuestionsAndAFailureOffersRetry) {
  practice->comments.add("q2", "我的笔记", 0, "2024-05-01T08:00:00", {}, practice->comments.posterId);
  practice->comments.add("q2", "再补一句", 0, "2024-05-01T08:01:00", {}, practice->comments.posterId);
  NotesPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  EXPECT_EQ(cardTitles(vm.groups()), (QStringList{"2023年上半年 上午卷 笔记数量：1"}));
  vm.reviewGroup(0);
  EXPECT_EQ(router.visiblePage().arguments.value("description").toString(),
            QStringLiteral("本组共 1 条笔记关联题。先单题查看，再决定整组回刷。"));
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), QStringLiteral("笔记分组练习"));
  router.pop();

  // The switch is set before retry(), so that it is the new load that fails and not the one
  // already shown.
  practice->comments.offline = true;
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "error"; }));
  EXPECT_FALSE(vm.errorText().isEmpty());
  // The old groups go when the load fails, so index 0 no longer points at anything for the call
  // below.
  EXPECT_TRUE(vm.groups().isEmpty());
  vm.practiseGroup(0);  // nothing offered, nothing done
  EXPECT_EQ(router.path(), QStringLiteral("/profile/drafts"));

  practice->comments.offline = false;
  // Once the service answers again but has no threads, the page reports "empty", a state apart
  // from both "ready" and "error".
  practice->comments.threads.clear();
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
}

// A drawing that cannot be parsed still gets a card, because the title comes from the question;
// only the drawing line says that it is unreadable.
TEST_F(NotesPagesTest, AllNotesCardsAreTitledWithTheQuestionNotTheDrawing) {
  storeDrawing("n1", "q1", 30);
  storeDrawing("n2", "q4", 10, QStringLiteral("not a drawing"));
  AllNotesPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  ASSERT_EQ(vm.notes().size(), 2);
  // The note stored with 10 comes before the one stored with 30, so a larger number means an older
  // note and the list runs from newest to oldest.
  const QVariantMap newest = vm.notes()[0].toMap();
  EXPECT_EQ(newest.value("title").toString(), QStringLiteral("四"));
  EXPECT_EQ(newest.value("drawing").toString(), QStringLiteral("草稿纸：无法读取"));
  const QVariantMap older = vm.notes()[1].toMap();
  EXPECT_EQ(older.value("title").toString(), QStringLiteral("一"));
  EXPECT_EQ(older.value("drawing").toString(), QStringLiteral("草稿纸：2 笔"));
  const QString expectedTime =
      QDateTime(QDate(2026, 1, 1), QTime(7, 30)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  // The expected time is built as local time and formatted here, so the check does not depend on
  // the machine's time zone.
  EXPECT_EQ(older.value("updated").toString(), QStringLiteral("更新于: ") + expectedTime);
  // An empty list of strokes is valid and reads as blank, unlike text that is not a drawing.
  EXPECT_EQ(AllNotesPageModel::drawingSummary(QStringLiteral("[]")), QStringLiteral("草稿纸：空白"));

  // Index 1 is the older note, so the preview must open q1.
  vm.openNote(1);
  ASSERT_EQ(router.visiblePage().page, QStringLiteral("SingleQuestionPreviewPage"));
  EXPECT_EQ(router.visiblePage().arguments.value("questionId").toString(), QStringLiteral("q1"));
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("全部笔记"));
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), QStringLiteral("笔记单题练习"));
  router.pop();

  vm.practiseNote(0);
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("笔记单题练习"));
  EXPECT_EQ(router.visiblePage().arguments.value("selection").toMap().value("questionIds").toStringList(),
            (QStringList{"q4"}));
  EXPECT_TRUE(router.canPop());  // pushed: back leads to the list
}

}  // namespace
}  // namespace pellbrook
