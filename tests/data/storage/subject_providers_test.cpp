/*
 * Checks how the current subject is chosen at start, switched and remembered. Restoring looks up
 * the stored id among the question bank's subjects, falls back to the one with the lowest order
 * number, and then publishes and stores the choice. A new state container over the same data
 * folder stands for a restart, since only stored data carries over. The dialog model is driven on
 * top of the same providers, and the abbreviation lookup is tested on its own.
 */
#include "data/storage/subject_providers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "constants/subject_abbreviations.h"
#include "data/storage/data_service_providers.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "ui/widgets/subject_selection_dialog/subject_selection_dialog_model.h"

using namespace pellbrook;

namespace {

class SubjectProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime question bank is in place: no seed copy.
    pellbrook::test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
        "INSERT INTO Subject (id, name, orderNum) VALUES ('rs', '中级 软件设计师', 2), ('cx', '初级 程序员', 1);"));
  }
  std::optional<Subject> restore(state::Container& c) { return pellbrook::test::waitFor(state::awaitFuture(c, initialSubjectProvider)); }
  // A key that was never written reads as an empty string, which is how a test sees that nothing
  // was stored.
  QString storedId(state::Container& c) {
    auto kv = pellbrook::test::waitFor(state::awaitFuture(c, keyValueServiceProvider));
    return pellbrook::test::waitFor(kv->getStrValue(kCurrentSubjectIdKey));
  }

  pellbrook::test::DataFolderFixture folder;
};

TEST_F(SubjectProvidersTest, FirstStartTakesTheLowestOrderNumAndStoresIt) {
  state::Container c;
  const auto subject = restore(c);
  ASSERT_TRUE(subject);
  EXPECT_EQ(subject->name, "初级 程序员");
  EXPECT_EQ(storedId(c), "cx");
  EXPECT_EQ(c.read(currentSubjectProvider)->subject()->id, "cx");
}

TEST_F(SubjectProvidersTest, AStoredIdThatNamesNoSubjectFallsBackToTheFirst) {
  for (const QString& stored : {QString(), QStringLiteral("gone")}) {
    state::Container c;
    // The id has to be stored before restore runs, because that is when it is read. Both rounds
    // share one folder, so the second overwrites the "cx" left by the first.
    auto kv = pellbrook::test::waitFor(state::awaitFuture(c, keyValueServiceProvider));
    pellbrook::test::waitFor(kv->insertOrUpdate(kCurrentSubjectIdKey, stored));
    EXPECT_EQ(restore(c)->id, "cx");
    EXPECT_EQ(storedId(c), "cx");
  }
}

TEST_F(SubjectProvidersTest, ASelectedSubjectIsCurrentAtOnceAndRestoredNextTime) {
  {
    state::Container c;
    restore(c);
    auto selection = c.read(subjectSelectionProvider);
    pellbrook::test::waitFor(selection->selectSubject(Subject{QStringLiteral("rs"), QStringLiteral("中级 软件设计师"), 2}));
    EXPECT_EQ(selection->status(), SubjectSelectionNotifier::Status::Done);
    EXPECT_EQ(c.read(currentSubjectProvider)->subject()->id, "rs");
    // The write is not awaited by the selection; let it land.
    ASSERT_TRUE(pellbrook::test::waitUntil([&] { return storedId(c) == "rs"; }));
  }
  // The first container is gone, so "rs" can only come from storage. Without the wait above, this
  // one could still find "cx".
  state::Container restarted;
  EXPECT_EQ(restore(restarted)->id, "rs");
}

TEST_F(SubjectProvidersTest, ABankWithoutSubjectsRestoresNothing) {
  // Replaces the bank written by SetUp, and must run before a container opens it.
  pellbrook::test::writeQuestionBank(folder.runtimeQuestionDb());
  state::Container c;
  EXPECT_FALSE(restore(c));
  EXPECT_EQ(storedId(c), "");
  EXPECT_FALSE(c.read(currentSubjectProvider)->subject());
}

TEST_F(SubjectProvidersTest, TheDialogMarksTheCurrentSubjectAndSwitches) {
  state::Container c;
  restore(c);
  // The callback decides whether a subject's journey is open. It accepts only "rs", so the "cx"
  // row carries the closed text and the "rs" row an empty one.
  SubjectSelectionDialogModel dialog(c, [](const QString& id, const QString&) { return id == QStringLiteral("rs"); });
  ASSERT_TRUE(pellbrook::test::waitUntil([&] { return !dialog.loading(); }));
  ASSERT_FALSE(dialog.failed());
  const QVariantList rows = dialog.subjects();
  ASSERT_EQ(rows.size(), 2);
  const auto first = rows[0].toMap();
  EXPECT_EQ(first.value("name").toString(), "初级 程序员");
  EXPECT_EQ(first.value("abbreviation").toString(), "程序员");
  EXPECT_TRUE(first.value("current").toBool());
  EXPECT_EQ(first.value("journeyClosedText").toString(), "一文学完暂未开放");
  EXPECT_EQ(rows[1].toMap().value("journeyClosedText").toString(), "");

  QSignalSpy closed(&dialog, &SubjectSelectionDialogModel::closeRequested);
  // Closing without a choice leaves the current subject as it was.
  dialog.close();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(c.read(currentSubjectProvider)->subject()->id, "cx");

  QSignalSpy messages(&dialog, &SubjectSelectionDialogModel::showMessage);
  // Rows follow the order number, so row 1 is "rs". The spy was not reset: the count of 2 is one
  // close from above plus one from this selection.
  pellbrook::test::waitFor(dialog.selectRow(1));
  EXPECT_EQ(closed.count(), 2);
  ASSERT_EQ(messages.count(), 1);
  EXPECT_EQ(messages.front().at(0).toString(), "已切换到：中级 软件设计师");
  EXPECT_EQ(messages.front().at(1).toInt(), 2000);
  EXPECT_TRUE(dialog.subjects()[1].toMap().value("current").toBool());
}

TEST(SubjectAbbreviationTest, ExactNamesOnly) {
  EXPECT_EQ(getSubjectAbbreviation(QStringLiteral("中级 数据库系统工程师")), "数据库");
  EXPECT_EQ(getSubjectAbbreviation(QStringLiteral("初级 信息系统运行管理员")), "运维");
  // The level is part of the name looked up. This one is not known at that level, so it comes back
  // unchanged, as does the name below with its two spaces.
  EXPECT_EQ(getSubjectAbbreviation(QStringLiteral("高级 软件设计师")), "高级 软件设计师");
  EXPECT_EQ(getSubjectAbbreviation(QStringLiteral("中级  软件设计师")), "中级  软件设计师");
}

}  // namespace
