// The draft papers and the notes as a user meets them, against the dev server
// and through the app's own page models: a drawing made on a question's draft
// paper puts the question under "草稿纸" and "全部笔记"; its group is reviewed
// and practised in place of the page; a comment written under a question puts
// it under "笔记".
#include <gtest/gtest.h>

#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/notes/all_notes_page_model.h"
#include "ui/pages/notes/notes_page_models.h"
#include "ui/pages/practice/comments/comment_section_model.h"
#include "ui/pages/practice/comments/comment_thread_notifier.h"
#include "ui/pages/question_preview/question_group_review_page_model.h"
#include "ui/widgets/drawing_board/drawing_board_controller.h"

namespace pellbrook {
namespace {

const QString kNotesPhone = QStringLiteral("13700000042");
const QString kNotesPassword = QStringLiteral("notes-pass-1");
// The name is already percent-encoded, so the whole path is ASCII and fromLatin1 converts it
// without loss.
const char* kDataChapter = "/question_bank/subject/sub-rs/chapter/rs-c1-1/practice?name=%E6%95%B0%E6%8D%AE%E8%A1%A8%E7%A4%BA";

class NotesFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    registerAccount(kNotesPhone, kNotesPassword);
    auto user = container->read(currentUserProvider);
    // The restore of a stored session has to end before the login starts, or the two could both be
    // setting the user.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    test::waitFor(user->login(kNotesPhone, kNotesPassword));
    ASSERT_TRUE(user->signedIn());
    // The inner wait yields the service from its asynchronous provider, the outer one the subject
    // that getById finds.
    auto subject = test::waitFor(test::waitFor(state::awaitFuture(*container, subjectServiceProvider))
                                     ->getById(QStringLiteral("sub-rs")));
    ASSERT_TRUE(subject);
    container->read(currentSubjectProvider)->set(*subject);
  }

  // The first question's name of its past paper in the seed bank.
  QString paperOf(const char* questionId) {
    // The inner join gives no row for a question without a past paper, and the result is then an
    // empty string. Two empty names would compare equal, so the drawing test also checks that the
    // group's name is not empty.
    const Json rows = devServer->seedBank().rows(
        "SELECT t.name AS name FROM Question q JOIN TestPaper t ON t.id = q.testpaperid WHERE q.id = ?",
        {Json(questionId)});
    return rows.size() == 1 ? QString::fromStdString(rows[0]["name"].get<std::string>()) : QString();
  }

  // One press, two moves and one release make a single stroke, which the list of all notes later
  // shows as 1 笔. The view size is set first, and the points lie inside its 600 by 400.
  static void drawStroke(PracticePageModel& screen) {
    DrawingBoardController* board = screen.draftPaper()->board();
    board->setViewSize(QSizeF(600, 400));
    board->setTool(DrawingBoardController::Pen);
    board->pointerPressed({20, 20});
    board->pointerMoved({120, 80});
    board->pointerMoved({240, 160});
    board->pointerReleased({240, 160});
  }
};

TEST_F(NotesFlowTest, ADrawingPutsItsQuestionUnderTheDraftPapersWhoseGroupIsReviewedAndPractised) {
  router.push(QString::fromLatin1(kDataChapter));
  PracticePageModel& screen = openPractice();
  screen.toggleDraftPaper();
  ASSERT_TRUE(screen.showDraftPaper());
  drawStroke(screen);
  // Waits until the closing is finished before the page is left, because the drafts page opened
  // next has to find the drawing.
  test::waitFor(screen.closeDraftPaperTask());
  leavePractice();

  router.go(QStringLiteral("/profile/drafts"));
  DraftsPageModel drafts(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return drafts.status() == "ready"; }))
      << drafts.status().toStdString() << " " << drafts.errorText().toStdString();
  // Stops the test on an empty list, where front() below would be undefined behaviour.
  ASSERT_EQ(drafts.groupList().size(), 1u);
  const QuestionGroup group = drafts.groupList().front();
  EXPECT_EQ(group.questionIds, QStringList{"q0001"});
  EXPECT_EQ(group.name, paperOf("q0001"));
  EXPECT_FALSE(group.name.isEmpty());
  EXPECT_EQ(drafts.groups().front().toMap().value("subtitle").toString(), QStringLiteral("草稿纸数量：1"));

  AllNotesPageModel all(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return all.status() == "ready"; }));
  ASSERT_EQ(all.notes().size(), 1);
  EXPECT_FALSE(all.notes()[0].toMap().value("title").toString().startsWith('['));
  EXPECT_EQ(all.notes()[0].toMap().value("drawing").toString(), QStringLiteral("草稿纸：1 笔"));

  // The eye button: the group's questions one by one, then practised from there.
  drafts.reviewGroup(0);
  ASSERT_EQ(router.visiblePage().page, QStringLiteral("QuestionGroupReviewPage"));
  // The review page is built from the arguments reviewGroup put on the route, so their names are
  // tested too: a missing key would give an empty title or an empty id list, and the row count
  // below would not be 1.
  const QVariantMap review = router.visiblePage().arguments;
  QuestionGroupReviewPageModel reviewPage(container, &router, review.value("title").toString(),
                                          review.value("questionIds").toStringList(),
                                          review.value("practiceTitle").toString());
  ASSERT_TRUE(test::waitUntil([&] { return reviewPage.status() == "ready"; }));
  ASSERT_EQ(reviewPage.rows().size(), 1);
  // Returns to the drafts page, so that practiseGroup starts where the user would tap the card and
  // the review page is not left on the stack.
  router.pop();

  // The card: the group practised in place of the drafts page.
  drafts.practiseGroup(0);
  ASSERT_EQ(router.path(), QStringLiteral("/practice_session"));
  // With nothing to pop, the drafts page was replaced and not covered. That is why leaving the
  // practice ends at /home below instead of back at the drafts.
  EXPECT_FALSE(router.canPop());
  PracticePageModel& again = openPractice();
  EXPECT_EQ(again.totalQuestions(), 1);
  leavePractice();
  EXPECT_EQ(router.path(), QStringLiteral("/home"));
}

TEST_F(NotesFlowTest, ACommentPutsItsQuestionUnderTheNotes) {
  router.go(QStringLiteral("/profile/notes"));
  {
    // This model lives in its own block and is gone before a comment is written, so the later
    // check needs a newly loaded one. The wait ends on whatever follows loading, so a failed load
    // shows its error text instead of a timeout.
    NotesPageModel before(container, &router);
    ASSERT_TRUE(test::waitUntil([&] { return before.status() != "loading"; }));
    EXPECT_EQ(before.status(), QStringLiteral("empty")) << before.errorText().toStdString();
  }

  router.push(QString::fromLatin1(kDataChapter));
  PracticePageModel& screen = openPractice();
  CommentSectionModel section(container, &router);
  section.setScreen(&screen);
  section.setRow(0);
  // The thread is tested for null before its state is read, because the polling starts as soon as
  // the row is set. Submitting waits until the existing comments have loaded.
  ASSERT_TRUE(test::waitUntil([&] { return section.thread() && !section.thread()->state().commentLoading; }));
  test::waitFor(section.submitText(QStringLiteral("二进制转十六进制：四位一组")));
  // A second comment on the same question must not add a second group or list the question twice;
  // the subtitle checked at the end still says 1.
  test::waitFor(section.submitText(QStringLiteral("补一句：小数部分从左往右分组")));
  leavePractice();

  router.go(QStringLiteral("/profile/notes"));
  NotesPageModel notes(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return notes.status() == "ready"; }))
      << notes.status().toStdString() << " " << notes.errorText().toStdString();
  ASSERT_EQ(notes.groupList().size(), 1u);
  EXPECT_EQ(notes.groupList().front().questionIds, QStringList{"q0001"});
  EXPECT_EQ(notes.groupList().front().name, paperOf("q0001"));
  EXPECT_EQ(notes.groups().front().toMap().value("subtitle").toString(), QStringLiteral("笔记数量：1"));
}

}  // namespace
}  // namespace pellbrook
