/*
 * Checks the collections that gather a user's drawings and comments for the current subject and
 * group their questions by paper, chapter or knowledge point. Drawings come from local storage and
 * comments from a scripted server, and both are matched with the question bank, which supplies the
 * group names and drops questions it does not hold. The provider results are kept between reads,
 * so tests that change the data afterwards invalidate them before reading again. Failures must
 * show as errors and not as empty lists.
 */
#include "data/areas/notes/notes_providers.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/areas/notes/my_comments_providers.h"
#include "data/areas/notes/my_comments_service.h"
#include "data/storage/data_service_providers.h"
#include "support/notes_collections_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kMinePath = QStringLiteral("/v1/comments/my-comments");

class NoteCollectionsTest : public test::NotesCollectionsFixture {};

TEST_F(NoteCollectionsTest, DraftGroupsAreTheCurrentSubjectsQuestionsNamedFromTheBank) {
  // The last argument is an age: a smaller number means a newer drawing, as the order in the
  // all-notes test shows.
  storeDrawing("n1", "q4", 50);
  storeDrawing("n2", "q1", 40);
  storeDrawing("n3", "q6", 30);
  storeDrawing("n4", "q3", 20);
  storeDrawing("n5", "x1", 10);       // another subject
  storeDrawing("n6", "gone", 5);      // no longer in the bank
  storeDrawing("n7", "q1", 1);        // a second drawing of q1 counts once

  // Seven drawings leave four questions, two in each paper: x1 and gone are dropped and q1 counts
  // once.
  const auto papers = readListened(notesProvider(NoteFilter::testPaper));
  EXPECT_EQ(groupNames(papers), (QStringList{"2023年上半年 上午卷:2", "2024年上半年 上午卷:2"}));
  // k2 has no row of its own.
  EXPECT_EQ(groupNames(readListened(notesProvider(NoteFilter::knowledgePoint))),
            (QStringList{"进制转换:2", "未知知识点:2"}));
  // q6 has no chapter: it is under no chapter.
  const auto chapters = readListened(notesProvider(NoteFilter::chapter));
  EXPECT_EQ(groupNames(chapters), (QStringList{"第一章 计算机组成:2", "第二章 数据结构:1"}));
  EXPECT_EQ(chapters[0].id, QStringLiteral("c1"));
  EXPECT_EQ(chapters[0].questionIds.size(), 2);
}

TEST_F(NoteCollectionsTest, NoDraftOfThisSubjectOrNoSubjectGivesNoGroups) {
  storeDrawing("n1", "x1", 10);
  EXPECT_TRUE(readListened(notesProvider(NoteFilter::testPaper)).empty());
  EXPECT_TRUE(readListened(allNotesForSubjectProvider).empty());

  // q1 does belong to the subject, so from here on there is a draft that the missing subject has
  // to hide.
  storeDrawing("n2", "q1", 5);
  subject->set(std::nullopt);
  EXPECT_TRUE(readListened(notesProvider(NoteFilter::testPaper)).empty());
  EXPECT_TRUE(readListened(allNotesForSubjectProvider).empty());
}

TEST_F(NoteCollectionsTest, AllNotesAreNewestFirstOnePerDrawingWithTheirQuestion) {
  storeDrawing("n1", "q2", 30);
  storeDrawing("n2", "gone", 20);
  storeDrawing("n3", "q1", 40);
  storeDrawing("n4", "x1", 1);
  storeDrawing("n5", "q2", 10);
  // Unlike the groups, this list keeps both drawings of q2. Ages 10, 30 and 40 give n5, n1, n3,
  // while gone and x1 have no place in it.
  const auto notes = readListened(allNotesForSubjectProvider);
  QStringList seen;
  for (const NoteWithQuestion& n : notes) seen << n.note.id + "/" + n.question.id();
  EXPECT_EQ(seen, (QStringList{"n5/q2", "n1/q2", "n3/q1"}));
}

TEST_F(NoteCollectionsTest, ADrawingSavedLaterShowsOnceTheCollectionsAreDropped) {
  storeDrawing("n1", "q1", 10);
  EXPECT_EQ(groupNames(readListened(notesProvider(NoteFilter::testPaper))), (QStringList{"2023年上半年 上午卷:1"}));
  auto notes = test::waitFor(state::awaitFuture(*shared, noteServiceProvider));
  test::waitFor(notes->saveQuestionDraft(test::NotesCollectionsFixture::twoStrokes(), QStringLiteral("q4")));
  // The first read above has already produced a result with one group. Dropping it after the save
  // makes the next read start over, and the wait below allows for the rebuild taking time.
  invalidateNotes(*shared);
  ASSERT_TRUE(test::waitUntil([&] {
    const auto value = shared->read(notesProvider(NoteFilter::testPaper));
    return value.hasData() && value.value().size() == 2;
  }));
  EXPECT_EQ(readListened(allNotesForSubjectProvider).front().question.id(), QStringLiteral("q4"));
}

TEST(MyCommentIdsTest, DistinctQuestionIdsInOrderAndARefusalIsAFailure) {
  // Both spellings of the id key are read, and the second q2 is merged into the first. An entry
  // without an id, one whose replies are not a list, and a bare text are each skipped without
  // failing the rest, which leaves q2, q1 and q4.
  const Json reply = Json::parse(R"({"success":true,"data":[
      {"id":"c1","ObjectId":"q2"},{"id":"c2","objectId":"q1"},{"id":"c3","ObjectId":"q2"},
      {"id":"c4"},{"id":"c5","ObjectId":"q3","replies":"bad"},"text",{"id":"c6","ObjectId":"q4"}]})");
  EXPECT_EQ(readMyCommentQuestionIds(reply), (QStringList{"q2", "q1", "q4"}));
  // A data field that is an object, or is absent, reads as no comments. Only an explicit refusal
  // throws, and the error carries the server's message.
  EXPECT_TRUE(readMyCommentQuestionIds(Json::parse(R"({"success":true,"data":{"list":[]}})")).isEmpty());
  EXPECT_TRUE(readMyCommentQuestionIds(Json::parse(R"({"success":true})")).isEmpty());
  try {
    readMyCommentQuestionIds(Json::parse(R"({"success":false,"msg":"请先登录"})"));
    ADD_FAILURE() << "a refusal must not read as no notes";
  } catch (const std::exception& e) {
    EXPECT_TRUE(errorText(e).contains(QStringLiteral("请先登录")));
  }
}

TEST_F(NoteCollectionsTest, MyCommentsCountQuestionsNotCommentsAndSkipOtherSubjects) {
  auto& comments = practice->comments;
  const QString me = comments.posterId;
  comments.add("q4", "第一条", 0, "2024-05-01T08:00:00", {}, me);
  comments.add("q4", "第二条", 0, "2024-05-01T08:01:00", {}, me);
  comments.add("q4", "第三条", 0, "2024-05-01T08:02:00", {}, me);
  comments.add("q1", "别人的", 0, "2024-05-01T08:03:00", {}, QStringLiteral("u9"));
  comments.add("q5", "记一下", 0, "2024-05-01T08:04:00", {}, me);
  comments.add("x1", "别科的", 0, "2024-05-01T08:05:00", {}, me);
  comments.add("gone", "已删题", 0, "2024-05-01T08:06:00", {}, me);
  comments.add("q2", "再记", 0, "2024-05-01T08:07:00", {}, me);

  // Three comments on q4 count as one question, so 2024 has q4 and q5 and 2023 has q2. The comment
  // on q1 is by another user, and x1 and gone are left out as with drawings.
  const auto papers = readListened(myCommentsProvider(MyCommentFilter::testPaper));
  EXPECT_EQ(groupNames(papers), (QStringList{"2024年上半年 上午卷:2", "2023年上半年 上午卷:1"}));
  EXPECT_EQ(papers[0].questionIds, (QStringList{"q4", "q5"}));
  EXPECT_EQ(groupNames(readListened(myCommentsProvider(MyCommentFilter::chapter))),
            (QStringList{"第二章 数据结构:2", "第一章 计算机组成:1"}));
  const auto requests = server->requests(kMinePath);
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.front().query.queryItemValue("subjectId"), QStringLiteral("s1"));
}

TEST_F(NoteCollectionsTest, AFailedOrRefusedFetchIsAnErrorNotNoNotes) {
  practice->comments.add("q1", "我的", 0, "2024-05-01T08:00:00", {}, practice->comments.posterId);
  // The first pass cuts the connection; the second has the server answer but refuse. Invalidating
  // inside the loop keeps the first pass's error from being taken for the second's.
  for (const bool offline : {true, false}) {
    practice->comments.offline = offline;
    practice->comments.refuseMine = !offline;
    shared->invalidate(myCommentsProvider(MyCommentFilter::testPaper));
    watching.push_back(shared->listen(myCommentsProvider(MyCommentFilter::testPaper), [](const auto&) {}));
    ASSERT_TRUE(test::waitUntil([&] { return !shared->read(myCommentsProvider(MyCommentFilter::testPaper)).isLoading(); }));
    EXPECT_TRUE(shared->read(myCommentsProvider(MyCommentFilter::testPaper)).hasError()) << offline;
  }
  // The second pass already left offline false, so lifting the refusal is enough for the next
  // fetch to succeed.
  practice->comments.refuseMine = false;
  shared->invalidate(myCommentsProvider(MyCommentFilter::testPaper));
  EXPECT_EQ(groupNames(readListened(myCommentsProvider(MyCommentFilter::testPaper))),
            (QStringList{"2023年上半年 上午卷:1"}));

  // A list that is not one, or no subject: nothing to show, nothing asked without a subject.
  server->on("GET", kMinePath, [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"items", 1}}); });
  shared->invalidate(myCommentsProvider(MyCommentFilter::testPaper));
  EXPECT_TRUE(readListened(myCommentsProvider(MyCommentFilter::testPaper)).empty());
  // Clearing the log makes the count below cover only what happens without a subject. The chapter
  // filter has not been read before in this test.
  server->clearRequests();
  subject->set(std::nullopt);
  EXPECT_TRUE(readListened(myCommentsProvider(MyCommentFilter::chapter)).empty());
  EXPECT_EQ(server->requests(kMinePath).size(), 0);
}

}  // namespace
}  // namespace pellbrook
