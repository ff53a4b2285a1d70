/*
 * Checks the list of wrong-answer groups and the page of a single group against a scripted server
 * and a SQLite key-value store. The models load in the background, so each test builds a model,
 * waits for its status, then acts on it and reads the outcome from the model, router, store or
 * recorded requests. Handlers, stored entries and the subject must be set before the model call
 * that is to see them.
 */
#include "ui/pages/wrong_answers/wrong_answers_page_model.h"

#include <gtest/gtest.h>

#include "data/areas/question_groups/question_grouping.h"
#include "data/storage/data_service_providers.h"
#include "support/question_collections_fixture.h"
#include "support/wait.h"
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;

const QString kWrongPath = QStringLiteral("/v1/answers/answer/wrong-questions");

class WrongAnswersPageModelTest : public test::QuestionCollectionsFixture {
 protected:
  void SetUp() override {
    QuestionCollectionsFixture::SetUp();
    // The order matters: groups keep their questions in book order, so the 2023 paper's group
    // comes out as q1, q6, q2, and the other two, q4 and q3, fall to 2024.
    serveWrongAnswerBook({"q4", "q1", "q6", "q2", "q3"});
  }

  std::shared_ptr<KeyValueServiceSqlite> keyValues() {
    return test::waitFor(state::awaitFuture(*shared, keyValueServiceProvider));
  }

  static QStringList titles(const WrongAnswersPageModel& vm) {
    QStringList t;
    for (const QVariant& g : vm.groups()) t << g.toMap().value("title").toString() + " " + g.toMap().value("subtitle").toString();
    return t;
  }
};

TEST_F(WrongAnswersPageModelTest, TheSwitchIsReadOnceAndStoredAndATapPractisesWithIt) {
  struct Case {
    const char* stored;  // nullptr: no entry
    bool on;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"TRUE", true}, Case{"1", true}, Case{"yes", false}}) {
    // The case without an entry has to run first: later cases overwrite the key and none removes
    // it.
    if (c.stored) test::waitFor(keyValues()->insertOrUpdate(kRemoveOnRightKey, QString::fromLatin1(c.stored)));
    WrongAnswersPageModel vm(shared, &router);
    EXPECT_TRUE(vm.settingLoading());
    ASSERT_TRUE(test::waitUntil([&] { return !vm.settingLoading(); }));
    EXPECT_EQ(vm.removeOnRight(), c.on) << (c.stored ? c.stored : "none");
  }

  test::waitFor(keyValues()->insertOrUpdate(kRemoveOnRightKey, QStringLiteral("0")));
  WrongAnswersPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return !vm.settingLoading() && vm.status() == "ready"; }));
  EXPECT_EQ(titles(vm), (QStringList{"2023年上半年 上午卷 错题 3 道", "2024年上半年 上午卷 错题 2 道"}));

  vm.setRemoveOnRight(true);
  EXPECT_TRUE(vm.removeOnRight());
  // The setter changes the model at once while the write finishes later, so the store is polled
  // until it holds 1.
  ASSERT_TRUE(test::waitUntil([&] { return test::waitFor(keyValues()->getValue(kRemoveOnRightKey)) == "1"; }));

  vm.practiseGroup(0);
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  const QVariantMap args = router.visiblePage().arguments;
  EXPECT_EQ(args.value("action").toString(), QStringLiteral("practice_session"));
  EXPECT_EQ(args.value("title").toString(), QStringLiteral("2023年上半年 上午卷"));
  EXPECT_EQ(args.value("subjectId").toString(), QStringLiteral("s1"));
  EXPECT_TRUE(args.value("removeOnRight").toBool());
  EXPECT_EQ(args.value("selection").toMap().value("questionIds").toStringList(), (QStringList{"q1", "q6", "q2"}));
}

TEST_F(WrongAnswersPageModelTest, GroupingsAreAskedForAgainAndAFailureOffersRetry) {
  WrongAnswersPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  vm.selectFilter(2);
  EXPECT_EQ(vm.filterIndex(), 2);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && titles(vm).size() == 2; }));
  EXPECT_EQ(titles(vm), (QStringList{"第一章 计算机组成 错题 3 道", "第二章 数据结构 错题 1 道"}));
  vm.selectFilter(0);
  // Both groupings yield two groups, so the count cannot tell the new answer from the old one; the
  // 2023 prefix can.
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && titles(vm).size() == 2 && titles(vm)[0].startsWith("2023"); }));
  // One request for the first load and one for each filter change: going back to filter 0 fetches
  // again instead of reusing the earlier answer.
  EXPECT_EQ(server->requests(kWrongPath).size(), 3);

  server->on("GET", kWrongPath, [](const RecordedRequest&) { return test::unavailable(); });
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "error"; }))
      << vm.status().toStdString() << " " << titles(vm).join(",").toStdString();
  EXPECT_FALSE(vm.errorText().isEmpty());
  // A failed reload also drops the groups shown before, so no stale rows stay under the error.
  EXPECT_TRUE(vm.groups().isEmpty());

  serveWrongAnswerBook({});
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
}

TEST_F(WrongAnswersPageModelTest, WithoutASubjectTheBookIsEmptyAndTapsDoNothing) {
  // Cleared before the model exists, so its first load already finds no subject and ends as empty
  // without asking the server.
  subject->set(std::nullopt);
  WrongAnswersPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
  vm.practiseGroup(0);
  EXPECT_EQ(router.path(), QStringLiteral("/home"));
  EXPECT_EQ(server->requests(kWrongPath).size(), 0);
}

TEST_F(WrongAnswersPageModelTest, TheGroupPageListsItsQuestionsAndPractisesThemWithoutRemoval) {
  WrongAnswersPageModel book(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return book.status() == "ready"; }));
  book.openGroup(0);
  const auto detailPage = router.visiblePage();
  ASSERT_EQ(detailPage.page, QStringLiteral("WrongAnswerGroupDetailPage"));

  WrongAnswerGroupDetailPageModel vm(shared, book.groupList()[0], &router);
  EXPECT_EQ(vm.group(), detailPage.arguments);
  // The count comes from the group handed in, so these texts are right before the questions have
  // loaded.
  EXPECT_EQ(vm.description(), QStringLiteral("本组共 3 道错题。先单题查看，再决定整组回刷。"));
  EXPECT_EQ(vm.practiseText(), QStringLiteral("练本组错题（3）"));
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  ASSERT_EQ(vm.questions().size(), 3);
  // The labels follow the question types: 0 choice, 1 case analysis, 2 essay.
  EXPECT_EQ(vm.questions()[0].toMap().value("typeLabel").toString(), QStringLiteral("选择题"));
  EXPECT_EQ(vm.questions()[1].toMap().value("typeLabel").toString(), QStringLiteral("案例题"));
  EXPECT_EQ(vm.questions()[1].toMap().value("text").toString(), QStringLiteral("六"));

  vm.openQuestion(1);
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("SingleQuestionPreviewPage"));
  // The index is zero-based but the title counts from one: index 1 gives 第2题 and q6, the second of
  // q1, q6, q2.
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("2023年上半年 上午卷 · 第2题"));
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), QStringLiteral("错题单题练习"));
  EXPECT_EQ(router.visiblePage().arguments.value("questionId").toString(), QStringLiteral("q6"));
  router.pop();

  vm.practiseAll();
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  // toBool also yields false for a missing argument, so this holds whether the flag is passed as
  // false or left out.
  EXPECT_FALSE(router.visiblePage().arguments.value("removeOnRight").toBool());
  EXPECT_EQ(router.visiblePage().arguments.value("subjectId").toString(), QStringLiteral("s1"));

  // A group none of whose questions the bank holds cannot be practised.
  WrongAnswerGroupDetailPageModel gone(shared, QuestionGroup{"p9", "旧试卷", 2, {"x1", "x2"}}, &router);
  // Finding none of the questions still ends as ready, not as empty or error, and the label keeps
  // the group's own count of 2.
  ASSERT_TRUE(test::waitUntil([&] { return gone.status() == "ready"; }));
  EXPECT_FALSE(gone.canPractise());
  EXPECT_EQ(gone.practiseText(), QStringLiteral("练本组错题（2）"));
}

}  // namespace
}  // namespace pellbrook
