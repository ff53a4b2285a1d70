/*
 * Runs the key-value, note and reset services against a real SQLite file that is created anew for
 * each test. The services share one database object, and the fixture's raw SQL goes around them to
 * plant rows they would not write and to count what the tables really hold. Work is started as
 * tasks and collected with waitFor, so a test can overlap two saves by starting both before
 * waiting. Note checks depend on update times, since the newest note of a question is the one that
 * counts.
 */
#include <QThread>

#include <gtest/gtest.h>

#include "data/models/row_reader.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/user_data/data_reset_service.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/storage/user_data/note_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

class UserDataServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The schema step is handed to open, so the tables exist before a service sends its first
    // query.
    db = pellbrook::test::waitFor(SqliteDatabase::open(folder.path(QStringLiteral("user.db")), SqliteDatabase::Mode::ReadWriteCreate,
                                      UserDatabaseBootstrap::prepareSchema));
  }
  // A table name cannot be bound as an SQL parameter, so it is joined to the text; pass only fixed
  // names. COUNT(*) yields one integer row even for an empty table, which makes front() and the
  // qint64 access valid.
  qint64 count(const QString& table) {
    auto task = db->run([table](SqliteConnection& c) {
      return std::get<qint64>(c.query(QStringLiteral("SELECT COUNT(*) FROM ") + table).front().value(0));
    });
    return pellbrook::test::waitFor(std::move(task));
  }
  void exec(const QString& sql) {
    auto task = db->run([sql](SqliteConnection& c) { c.executeScript(sql); });
    pellbrook::test::waitFor(std::move(task));
  }

  pellbrook::test::DataFolderFixture folder;
  std::shared_ptr<SqliteDatabase> db;
};

TEST_F(UserDataServicesTest, KeyValuesAreTextWithDefaults) {
  KeyValueServiceSqlite kv(db);
  pellbrook::test::waitFor(kv.insertOrUpdate(QStringLiteral("k"), QStringLiteral("one")));
  pellbrook::test::waitFor(kv.insertOrUpdate(QStringLiteral("k"), QStringLiteral("two")));
  // The second write to "k" must update the row, not add another.
  EXPECT_EQ(count(QStringLiteral("key_value")), 1);
  EXPECT_EQ(pellbrook::test::waitFor(kv.getById(QStringLiteral("k")))->value, "two");
  EXPECT_FALSE(pellbrook::test::waitFor(kv.getById(QStringLiteral("missing"))));
  EXPECT_EQ(pellbrook::test::waitFor(kv.getValue(QStringLiteral("missing"), QStringLiteral("fallback"))), "fallback");
  EXPECT_EQ(pellbrook::test::waitFor(kv.getStrValue(QStringLiteral("missing"))), "");
  // A value stored as a number by a damaged file fails the read.
  exec(QStringLiteral("INSERT INTO key_value VALUES ('n', X'35')"));
  // X'35' is a blob literal, and SQLite's column affinity leaves blobs unconverted, so the reader
  // meets a value that is not text. The error must reach the caller instead of being hidden behind
  // a default.
  EXPECT_THROW(pellbrook::test::waitFor(kv.getValue(QStringLiteral("n"))), RowTypeError);
}

TEST_F(UserDataServicesTest, NotesKeepTheNewestPerQuestion) {
  NoteServiceSqlite notes(db);
  const QString id = pellbrook::test::waitFor(notes.addNote(QStringLiteral("{\"lines\":[]}"), QStringLiteral("q1")));
  EXPECT_EQ(id.size(), 36);
  // The columns are read directly to show that a new note gets the same value for both times.
  auto task = db->run([id](SqliteConnection& c) {
    const auto row = c.query(QStringLiteral("SELECT createTime, updateTime FROM note WHERE id = ?"), {id}).front();
    return std::get<qint64>(row.value(0)) == std::get<qint64>(row.value(1));
  });
  EXPECT_TRUE(pellbrook::test::waitFor(std::move(task)));
  const QDateTime first = pellbrook::test::waitFor(notes.getNoteByQuestionId(QStringLiteral("q1")))->updateTime;

  // The times are stored as whole numbers. Without a pause the update could fall on the same value
  // as the insert, and the strict comparison below would fail.
  QThread::msleep(5);
  pellbrook::test::waitFor(notes.updateNote(QStringLiteral("{\"lines\":[1]}"), id));
  // Updating an unknown id neither throws nor adds a row; the total at the end of the test
  // confirms the latter.
  pellbrook::test::waitFor(notes.updateNote(QStringLiteral("ignored"), QStringLiteral("unknown-id")));
  const auto updated = pellbrook::test::waitFor(notes.getNoteByQuestionId(QStringLiteral("q1")));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->content, "{\"lines\":[1]}");
  EXPECT_GT(updated->updateTime, first);

  // A second note for the same question (two overlapping saves): the newest wins.
  QThread::msleep(5);
  const QString newer = pellbrook::test::waitFor(notes.addNote(QStringLiteral("newer"), QStringLiteral("q1")));
  pellbrook::test::waitFor(notes.addNote(QStringLiteral("other"), QStringLiteral("q2")));
  const auto byQuestion = pellbrook::test::waitFor(notes.getNotesByQuestionIds({"q1", "q2", "q3"}));
  // A question without a note, here q3, is absent from the result instead of mapping to an empty
  // note.
  EXPECT_EQ(byQuestion.size(), 2);
  EXPECT_EQ(byQuestion.value(QStringLiteral("q1")).id, newer);
  EXPECT_TRUE(pellbrook::test::waitFor(notes.getNotesByQuestionIds({})).isEmpty());
  auto withNotes = pellbrook::test::waitFor(notes.getQuestionIdsWithNotes());
  // Sorted first, so the check does not depend on the order in which the ids are returned.
  withNotes.sort();
  EXPECT_EQ(withNotes, (QStringList{"q1", "q2"}));
  // Two notes for q1 and one for q2: the older q1 note is passed over by lookups but not deleted.
  EXPECT_EQ(pellbrook::test::waitFor(notes.getAllNotes()).size(), 3u);
}

// A drawing's save: the first adds the question's note (once, however many
// saves overlap), later ones rewrite its newest note in place.
TEST_F(UserDataServicesTest, ADrawingSaveAddsTheNoteOnceThenRewritesTheNewest) {
  NoteServiceSqlite notes(db);
  // Both saves are started before either is awaited. The result tells whether a note was added, so
  // exactly the first may say true. If looking for a note and adding one were separate steps, both
  // saves could find none and add two.
  auto first = notes.saveQuestionDraft(QStringLiteral("[1]"), QStringLiteral("q1"));
  auto second = notes.saveQuestionDraft(QStringLiteral("[2]"), QStringLiteral("q1"));
  EXPECT_TRUE(pellbrook::test::waitFor(std::move(first)));
  EXPECT_FALSE(pellbrook::test::waitFor(std::move(second)));
  EXPECT_EQ(count(QStringLiteral("note")), 1);
  EXPECT_EQ(pellbrook::test::waitFor(notes.getNoteByQuestionId(QStringLiteral("q1")))->content, QStringLiteral("[2]"));

  // Fixed times 1 and 2 make it clear which note is newest, with no pause needed.
  exec(QStringLiteral("INSERT INTO note (id, questionid, content, createTime, updateTime) "
                      "VALUES ('old', 'q2', 'old', 1, 1), ('new', 'q2', 'new', 2, 2)"));
  EXPECT_FALSE(pellbrook::test::waitFor(notes.saveQuestionDraft(QStringLiteral("[]"), QStringLiteral("q2"))));
  const auto q2 = pellbrook::test::waitFor(notes.getNoteByQuestionId(QStringLiteral("q2")));
  ASSERT_TRUE(q2);
  EXPECT_EQ(q2->id, QStringLiteral("new"));
  EXPECT_EQ(q2->content, QStringLiteral("[]"));
  // One note for q1 and two for q2, so the last save added nothing.
  EXPECT_EQ(count(QStringLiteral("note")), 3);
}

// A practice set asks for the notes of thousands of questions at once; ids are
// found whatever their characters, and other questions' notes stay out.
TEST_F(UserDataServicesTest, NotesAreFoundAmongASetsThousandsOfIds) {
  // Quotes, backslashes, control characters, brackets and non-ASCII text are what would break a
  // list of ids pasted into SQL or JSON without escaping.
  const QStringList unusual = {QStringLiteral("q\"1"), QStringLiteral("q\\2"), QStringLiteral("q\t3"),
                               QStringLiteral("题目4"), QStringLiteral("q'5"), QStringLiteral("[q6]")};
  QStringList asked;
  // With six unusual ids this loop adds id-0 to id-1993, and the next one brings the total to 2000
  // by placing the unusual ids at positions 0, 300 and so on up to 1500.
  for (int i = 0; i < 2000 - unusual.size(); ++i) asked << QStringLiteral("id-%1").arg(i);
  for (qsizetype i = 0; i < unusual.size(); ++i) asked.insert(i * 300, unusual[i]);
  // Near misses: id-1999 lies past the last id asked for, and the other two are mere beginnings of
  // asked ids, so a match by prefix would wrongly return them.
  const QStringList others = {QStringLiteral("id-1999"), QStringLiteral("q\""), QStringLiteral("id-")};
  struct Case {
    const char* name;
    QStringList noted;
    QStringList found;
  };
  const std::vector<Case> cases = {
      {"no notes at all", {}, {}},
      {"only other questions' notes", others, {}},
      {"notes among the ids", others + unusual + QStringList{QStringLiteral("id-1000")},
       unusual + QStringList{QStringLiteral("id-1000")}},
  };
  NoteServiceSqlite notes(db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so notes of the case before must go first.
    exec(QStringLiteral("DELETE FROM note"));
    for (const QString& question : c.noted) {
      // The content is derived from the question, so the check below can tell that each id got its
      // own note and not a neighbour's.
      pellbrook::test::waitFor(notes.addNote(question + QStringLiteral("!"), question));
    }
    const auto byQuestion = pellbrook::test::waitFor(notes.getNotesByQuestionIds(asked));
    QStringList found = byQuestion.keys();
    found.sort();
    QStringList expected = c.found;
    expected.sort();
    EXPECT_EQ(found, expected);
    for (const QString& question : expected) {
      EXPECT_EQ(byQuestion.value(question).content, question + QStringLiteral("!"));
    }
  }
}

TEST_F(UserDataServicesTest, ResetCountsAndClearsInOneTransaction) {
  DataResetService reset(db);
  NoteServiceSqlite notes(db);
  KeyValueServiceSqlite kv(db);
  pellbrook::test::waitFor(notes.addNote(QStringLiteral("n"), QStringLiteral("q1")));
  pellbrook::test::waitFor(kv.insertOrUpdate(QStringLiteral("currentSubjectId"), QStringLiteral("s1")));
  using Stats = std::vector<ResetCount>;
  // The answer and exam tables do not exist yet at this point. A missing table must count as 0,
  // not fail the statistics.
  EXPECT_EQ(pellbrook::test::waitFor(reset.getResetStatistics()), (Stats{{"答题记录", 0}, {"考试记录", 0}, {"草稿纸", 1}}));

  // Legacy tables of an older installation; a failing delete undoes the others.
  exec(QStringLiteral("CREATE TABLE answer_result (id TEXT); INSERT INTO answer_result VALUES ('a'), ('b');"
                      "CREATE TABLE exam (id TEXT); INSERT INTO exam VALUES ('e');"
                      "CREATE TRIGGER keep_notes BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
  EXPECT_EQ(pellbrook::test::waitFor(reset.getResetStatistics()), (Stats{{"答题记录", 2}, {"考试记录", 1}, {"草稿纸", 1}}));
  // The trigger aborts the deletion of the note, so the whole reset throws. The counts below must
  // still be 2 and 1: whatever was deleted before the failure has to be rolled back.
  EXPECT_THROW(pellbrook::test::waitFor(reset.resetAllData()), DatabaseError);
  EXPECT_EQ(count(QStringLiteral("answer_result")), 2);
  EXPECT_EQ(count(QStringLiteral("exam")), 1);

  // Has to go before the next reset, which would otherwise fail in the same way.
  exec(QStringLiteral("DROP TRIGGER keep_notes"));
  // A mock exam kept unfinished goes with the records (not counted on the page).
  exec(QStringLiteral("INSERT INTO mock_exam_draft VALUES ('u1', 'e1', 's1', 1, 2, '[]', '{}', 3)"));
  // So does the schedule of the review cards.
  exec(QStringLiteral("INSERT INTO review_card VALUES ('u1', 'q1', 's1', 2, 5, '2026-01-01', '2026-01-03', 1, 0, '', 0)"));
  pellbrook::test::waitFor(reset.resetAllData());
  EXPECT_EQ(pellbrook::test::waitFor(reset.getResetStatistics()), (Stats{{"答题记录", 0}, {"考试记录", 0}, {"草稿纸", 0}}));
  // These two tables do not appear in the statistics, so they are counted directly.
  EXPECT_EQ(count(QStringLiteral("mock_exam_draft")), 0);
  EXPECT_EQ(count(QStringLiteral("review_card")), 0);
  // The reset clears study records only; the chosen subject in the key-value table stays.
  EXPECT_EQ(pellbrook::test::waitFor(kv.getStrValue(QStringLiteral("currentSubjectId"))), "s1");
}

}  // namespace
