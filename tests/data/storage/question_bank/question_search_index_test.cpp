/*
 * Checks that a title search gives the same rows in the same order whether it scans the Question
 * table or goes through the full-text index. Each test starts from a fresh bank file with one
 * fixed set of titles, opened read-write. Terms pass through one helper that either forces a path
 * or leaves the choice to the search itself. The scan is held against ids written by hand and then
 * serves as the reference for the index. The index has to be built before its path is asked for;
 * later tests change rows by plain SQL and compare both paths again.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "data/storage/question_bank/question_search_index.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// Keeps the order of the result, so a comparison of the lists checks the row order as well as the
// matches.
QStringList searchIdsOf(const std::vector<Question>& questions) {
  QStringList ids;
  for (const auto& q : questions) ids << q.id();
  return ids;
}

// Titles that try the rule's corners: letter case (ASCII and beyond), the
// LIKE characters, HTML, an FTS phrase's quote, blanks, characters outside
// the BMP, a NULL title and another subject.
class QuestionSearchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw literal hands the backslash of t08 to SQLite as written, and SQLite gives it no
    // special meaning inside quotes, so the stored title holds exactly one.
    pellbrook::test::writeQuestionBank(path, QStringLiteral(R"SQL(
      INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '初级 程序员', 2);
      INSERT INTO Question (id, title, type, subjectid) VALUES
        ('t01', 'SQL 查询的基本结构', 0, 's1'),
        ('t02', '防止 sql 注入的做法', 0, 's1'),
        ('t03', '<p>关系数据库的范式</p>', 0, 's1'),
        ('t04', '测试覆盖率达到 100% 的含义', 0, 's1'),
        ('t05', '循环执行 1000 次', 0, 's1'),
        ('t06', '变量 a_b 的作用域', 0, 's1'),
        ('t07', '变量 axb 的作用域', 0, 's1'),
        ('t08', '路径 C:\dir 的写法', 0, 's1'),
        ('t09', 'ÉCOLE 与 école', 0, 's1'),
        ('t10', 'école 的拼写', 0, 's1'),
        ('t11', '"引号"里的术语', 0, 's1'),
        ('t12', '表情 😀😀 的编码', 0, 's1'),
        ('t13', NULL, 0, 's1'),
        ('t14', '数据库  两个空格', 0, 's1'),
        ('t15', '另一科目的 SQL 题', 0, 's2'),
        ('t16', 'ＳＱＬ 全角字母', 0, 's1');
    )SQL"));
    db = pellbrook::test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
  }

  // A set via forces that path even where the automatic choice would differ; std::nullopt leaves
  // the decision to searchQuestionTitles.
  QStringList search(const QString& term, std::optional<TitleSearchPath> via, const QString& subject = "s1") {
    return searchIdsOf(pellbrook::test::waitFor(db->run(
        [=](SqliteConnection& c) { return searchQuestionTitles(c, subject, term, via); })));
  }

  // Runs on the same connection as the searches and waits, so the index is complete when this
  // returns.
  void buildIndex() {
    pellbrook::test::waitFor(db->run([](SqliteConnection& c) { QuestionSearchIndex::buildBlocking(c); }));
  }

  bool ready() {
    return pellbrook::test::waitFor(db->run([](SqliteConnection& c) { return QuestionSearchIndex::isReady(c); }));
  }

  // The order matters: path is initialised from folder, and since members are destroyed in
  // reverse, db lets go of the file before folder goes.
  pellbrook::test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
};

struct TermCase {
  const char* term;
  QStringList expected;  // in row order
};

// The rule on the plain scan: ASCII letters in either case, % _ and \ as
// written, the stored text (HTML included), the subject's rows only.
const std::vector<TermCase>& termCases() {
  // Several rows differ only by the rule under test. "_" must find t06 and leave out t07, whose
  // "axb" would fit a wildcard. "100%" must leave out t05, which has "1000". "école" is in t09 and
  // t10, but "ÉCOLE" only in t09, because letters beyond ASCII are not folded; for the same reason
  // the small full-width letters miss t16.
  static const std::vector<TermCase> cases = {
      {"SQL", {"t01", "t02"}},
      {"sql", {"t01", "t02"}},
      {"Sq", {"t01", "t02"}},
      {"数据库", {"t03", "t14"}},
      {"数据", {"t03", "t14"}},
      {"<p>关系", {"t03"}},
      {"100%", {"t04"}},
      {"%", {"t04"}},
      {"_", {"t06"}},
      {"a_b", {"t06"}},
      {"C:\\dir", {"t08"}},
      {"\\", {"t08"}},
      {"école", {"t09", "t10"}},
      {"ÉCOLE", {"t09"}},
      {"\"引号\"", {"t11"}},
      {"\"", {"t11"}},
      {"😀😀", {"t12"}},
      {"😀", {"t12"}},
      {"库  两", {"t14"}},
      {"ｓｑｌ", {}},
      {"不存在的词", {}},
  };
  return cases;
}

TEST_F(QuestionSearchIndexTest, TheScanFollowsTheMatchingRule) {
  for (const auto& c : termCases()) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(search(QString::fromUtf8(c.term), TitleSearchPath::Scan), c.expected);
  }
  // t15 holds "SQL" too; its absence from the s1 results above and its return here show that the
  // subject filters the rows.
  EXPECT_EQ(search(QStringLiteral("SQL"), TitleSearchPath::Scan, QStringLiteral("s2")), QStringList{"t15"});
}

TEST_F(QuestionSearchIndexTest, TheIndexGivesTheScansRowsForEveryTermItCanAnswer) {
  buildIndex();
  ASSERT_TRUE(ready());
  for (const auto& c : termCases()) {
    const QString term = QString::fromUtf8(c.term);
    SCOPED_TRACE(c.term);
    const QStringList scanned = search(term, TitleSearchPath::Scan);
    EXPECT_EQ(scanned, c.expected);
    // Length is counted in code points, not QChars: "😀😀" is four QChars but two characters, too
    // short for the index. Such terms are checked on the scan alone.
    if (term.toUcs4().size() >= QuestionSearchIndex::kMinimumTermLength) {
      EXPECT_EQ(search(term, TitleSearchPath::Index), scanned);
    }
  }
}

TEST_F(QuestionSearchIndexTest, ThePathIsTheIndexOnlyWhenItIsBuiltAndTheTermLongEnough) {
  // Asks only for the decision, without searching. The term is turned into a QString inside the
  // capture, so the task owns its text.
  auto pathFor = [&](const char* term) {
    return pellbrook::test::waitFor(
        db->run([t = QString::fromUtf8(term)](SqliteConnection& c) { return titleSearchPathFor(c, t); }));
  };
  EXPECT_EQ(pathFor("SQL"), TitleSearchPath::Scan);  // no index yet
  buildIndex();
  EXPECT_EQ(pathFor("SQL"), TitleSearchPath::Index);
  EXPECT_EQ(pathFor("数据库"), TitleSearchPath::Index);
  EXPECT_EQ(pathFor("数据"), TitleSearchPath::Scan);
  EXPECT_EQ(pathFor("😀😀"), TitleSearchPath::Scan);  // four UTF-16 units, two characters
  EXPECT_EQ(pathFor("😀😀😀"), TitleSearchPath::Index);
  // A term most titles hold is read by the scan.
  pellbrook::test::waitFor(db->run([](SqliteConnection& c) {
    c.transaction([&] {
      // Exactly kCandidateLimit titles get the common words, so reaching the limit is already
      // enough to prefer the scan. They go into s2, which shows that the choice counts titles
      // across subjects, as pathFor passes none.
      for (int i = 0; i < QuestionSearchIndex::kCandidateLimit; ++i) {
        c.execute(QStringLiteral("INSERT INTO Question (id, title, type, subjectid) VALUES (?, ?, 0, 's2')"),
                  {QStringLiteral("many%1").arg(i), QStringLiteral("常见的题干 %1").arg(i)});
      }
    });
  }));
  EXPECT_EQ(pathFor("常见的题干"), TitleSearchPath::Scan);
  EXPECT_EQ(pathFor("常见的题干 12"), TitleSearchPath::Index);
  const QStringList some = search(QStringLiteral("常见的题干 12"), TitleSearchPath::Index, QStringLiteral("s2"));
  // 1 + 10 + 100 titles. This count needs kCandidateLimit to be from 1300 to 12000: with fewer
  // rows 1299 would be missing, with more 12000 would match as well.
  EXPECT_EQ(some.size(), 111);  // 12, 120…129, 1200…1299
  EXPECT_EQ(some, search(QStringLiteral("常见的题干 12"), TitleSearchPath::Scan, QStringLiteral("s2")));
  // The limit steers the choice of path and does not cut the result: the scan still returns every
  // matching row.
  EXPECT_EQ(search(QStringLiteral("常见的题干"), std::nullopt, QStringLiteral("s2")).size(),
            size_t(QuestionSearchIndex::kCandidateLimit));
  // Built once: a second build keeps it.
  buildIndex();
  EXPECT_EQ(search(QStringLiteral("SQL"), std::nullopt), (QStringList{"t01", "t02"}));
}

// The index is not called between the writes and the searches, so it has to follow changes made to
// the table by plain SQL.
TEST_F(QuestionSearchIndexTest, InsertsTitleChangesAndDeletesReachTheIndex) {
  buildIndex();
  pellbrook::test::waitFor(db->run([](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO Question (id, title, type, subjectid) VALUES ('n1', '新增的 SQL 题', 0, 's1')"));
    c.execute(QStringLiteral("UPDATE Question SET title = '改过的题干' WHERE id = 't01'"));
    c.execute(QStringLiteral("UPDATE Question SET type = 1 WHERE id = 't02'"));  // no title change
    c.execute(QStringLiteral("DELETE FROM Question WHERE id = 't03'"));
  }));
  // "查询的基本" was only in the old title of t01 and "关系数据库" only in the deleted t03, so a stale entry
  // would show up as an extra row. "数据库" must still find t14.
  for (const char* term : {"SQL", "改过的", "查询的基本", "关系数据库", "数据库", "sql 注入"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(search(QString::fromUtf8(term), TitleSearchPath::Index),
              search(QString::fromUtf8(term), TitleSearchPath::Scan));
  }
  // t01 lost the word with its new title, t02 kept it through an update of another column, and n1
  // comes last as the newest row.
  EXPECT_EQ(search(QStringLiteral("SQL"), TitleSearchPath::Index), (QStringList{"t02", "n1"}));
  EXPECT_TRUE(search(QStringLiteral("关系数据库"), TitleSearchPath::Index).isEmpty());
  // The index's own check: its entries match the table's rows.
  pellbrook::test::waitFor(db->run([](SqliteConnection& c) {
    // FTS5 takes commands as an insert into the column named after the table. No row is stored;
    // the statement fails if the check finds the index inconsistent.
    c.execute(QStringLiteral("INSERT INTO question_title_search(question_title_search) VALUES ('integrity-check')"));
  }));
}

TEST_F(QuestionSearchIndexTest, TheBuilderWorksBesideTheBanksOwnConnection) {
  QuestionServiceSqlite questions(db);
  // The builder is given the path and not db, so it works on the file independently of the
  // connection that answers the next search. That search must give the same ids however far the
  // build has come.
  auto builder = QuestionSearchIndexBuilder::start(path);
  // The bank answers while the index is being built.
  EXPECT_EQ(searchIdsOf(pellbrook::test::waitFor(questions.searchByTitle("s1", "sql"))), (QStringList{"t01", "t02"}));
  // Without this wait the readiness check would race with the build.
  builder->waitForDone();
  EXPECT_TRUE(ready());
  EXPECT_EQ(searchIdsOf(pellbrook::test::waitFor(questions.searchByTitle("s1", "sql"))), (QStringList{"t01", "t02"}));
  builder->stop();

  // A builder stopped before it ran leaves the file as it was.
  pellbrook::test::DataFolderFixture other;
  const QString untouched = other.path(QStringLiteral("other.db"));
  pellbrook::test::writeQuestionBank(untouched);
  auto stopped = QuestionSearchIndexBuilder::start(untouched);
  stopped->stop();
  auto otherDb = pellbrook::test::waitFor(SqliteDatabase::open(untouched, SqliteDatabase::Mode::ReadWrite));
  // Both facts are read in one task. A half-finished build would show as a table that exists while
  // isReady is false, and the pair would differ.
  auto state = pellbrook::test::waitFor(otherDb->run([](SqliteConnection& c) {
    return std::make_pair(QuestionSearchIndex::isReady(c), c.tableExists(QuestionSearchIndex::kTable));
  }));
  // Either it ran to the end before the stop, or it left nothing behind.
  EXPECT_EQ(state.first, state.second);
  otherDb->close();
}

// Titles stored encoded (Base64 of their text) are searched by the text they
// read as, on both paths, and so are titles written after the index was built.
TEST_F(QuestionSearchIndexTest, EncodedTitlesAreSearchedAsTheTextTheyReadAs) {
  // Base64 is plain ASCII, so fromLatin1 loses nothing.
  const auto encoded = [](const char* text) { return QString::fromLatin1(QByteArray(text).toBase64()); };
  const auto insert = [&](const char* id, const QString& title) {
    pellbrook::test::waitFor(db->run([id = QString::fromLatin1(id), title](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO Question (id, title, type, subjectid) VALUES (?, ?, 0, 's1')"), {id, title});
    }));
  };
  insert("b1", QStringLiteral("二叉树的前序遍历"));
  insert("b2", encoded("<p>二叉树的高度</p>"));
  insert("b3", encoded("完全二叉树的结点数"));
  insert("b4", QStringLiteral("<p>平衡二叉树</p>"));
  insert("b5", encoded("SQL 的 二叉树 索引"));

  // Eight Base64 characters carry six bytes, here "<p>" and the three UTF-8 bytes of "二", so the
  // cut needs no padding and is a true prefix of what b2 stores. The variable must outlive cases,
  // which keeps only a pointer to its bytes.
  const QByteArray storedForm = encoded("<p>二叉树的高度</p>").left(8).toUtf8();
  struct Case {
    const char* term;
    QStringList expected;  // in row order
  };
  // "<p>二叉树" finds b2 but not b4, where other characters follow the tag. b5 can match "sql" only
  // through its decoded text.
  const std::vector<Case> cases = {
      {"二叉树", {"b1", "b2", "b3", "b4", "b5"}},
      {"二叉", {"b1", "b2", "b3", "b4", "b5"}},
      {"<p>二叉树", {"b2"}},
      {"完全二叉树", {"b3"}},
      {"sql", {"t01", "t02", "b5"}},
      // The stored encoding itself is not the title's text.
      {storedForm.constData(), {}},
  };
  // The scan is checked in both rounds, so building the index must not change its answers either.
  const auto check = [&](bool indexed) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << (indexed ? "indexed: " : "scanned: ") << c.term);
      const QString term = QString::fromUtf8(c.term);
      EXPECT_EQ(search(term, TitleSearchPath::Scan), c.expected);
      if (indexed && term.toUcs4().size() >= QuestionSearchIndex::kMinimumTermLength) {
        EXPECT_EQ(search(term, TitleSearchPath::Index), c.expected);
      }
    }
  };
  check(false);  // before the index exists
  buildIndex();
  check(true);

  // Written after the build: an encoded title added, one changed, one removed.
  insert("b6", encoded("二叉树的层次遍历"));
  pellbrook::test::waitFor(db->run([&](SqliteConnection& c) {
    // b3 keeps "二叉树" but loses "完全", so it must stay in the results for the first and drop out for
    // "完全二叉树".
    c.execute(QStringLiteral("UPDATE Question SET title = ? WHERE id = 'b3'"), {encoded("满二叉树")});
    c.execute(QStringLiteral("DELETE FROM Question WHERE id = 'b2'"));
  }));
  for (const char* term : {"二叉树", "满二叉树", "完全二叉树", "层次遍历"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(search(QString::fromUtf8(term), TitleSearchPath::Index), search(QString::fromUtf8(term), TitleSearchPath::Scan));
  }
  EXPECT_EQ(search(QStringLiteral("二叉树"), TitleSearchPath::Index), (QStringList{"b1", "b3", "b4", "b5", "b6"}));
  pellbrook::test::waitFor(db->run([](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO question_title_search(question_title_search) VALUES ('integrity-check')"));
  }));
}

TEST_F(QuestionSearchIndexTest, TheSearchSelectionEscapesWildcards) {
  // The outer percent signs are the wildcards and a backslash marks a literal character: 100%
  // becomes %100\%%, where only the first and last signs are wildcards. The backslash is itself
  // doubled.
  EXPECT_EQ(QuestionSelection::containsPattern(QStringLiteral("100%")), QStringLiteral("%100\\%%"));
  EXPECT_EQ(QuestionSelection::containsPattern(QStringLiteral("a_b\\c")), QStringLiteral("%a\\_b\\\\c%"));
  EXPECT_EQ(QuestionSelection::containsPattern(QString()), QStringLiteral("%%"));
  QuestionServiceSqlite questions(db);
  // Runs the pattern through a real query: if the escape were not honoured there, t07 would come
  // back beside t06.
  EXPECT_EQ(searchIdsOf(pellbrook::test::waitFor(questions.getAllByFiltered(QuestionSelection::search("s1", "a_b")))),
            QStringList{"t06"});
}

}  // namespace
