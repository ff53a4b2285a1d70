/*
 * Runs the question, answer and catalogue services against a small bank with awkward rows, and
 * against the shipped seed. The tests compare different routes to the same data: reads by id, by
 * selection, with options in the same statement, with fewer columns, and from stored bytes instead
 * of decoded text. Results must agree in content and, where an order is asked for, in position.
 * Others pin down counts, sort orders, options parsing, the errors for damaged rows, and when
 * options are decoded at all.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core/json/json.h"
#include "data/models/row_reader.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/catalog_services_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"

using namespace pellbrook;

namespace {

QStringList idsOf(const std::vector<Question>& questions) {
  QStringList ids;
  for (const auto& q : questions) ids << q.id();
  return ids;
}

// For catalogue records, whose id is a plain member; Question exposes its id through a method and
// has the function above.
template <class T>
QStringList idsOfRecords(const std::vector<T>& records) {
  QStringList ids;
  for (const auto& r : records) ids << r.id;
  return ids;
}

class QuestionBankServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third option has no key and must be dropped on reading, so q2 ends with two options
    // although three are stored.
    const QString options2 = QStringLiteral(R"([{"key":"A","content":"甲"},{"key":"C","content":"丙"},{"content":"无键"}])");
    // The rows differ on purpose. q1 is ordinary; q2 has Base64 options and NULL type and score;
    // q3 has an empty chapterid; q4 has content that is not JSON and no classification; q5 belongs
    // to the other subject and names a chapter that has no row. The doubled quote is SQL escaping,
    // so the stored id is q'6. Many expected counts and lists below depend on these rows, so a
    // change here has to be carried through them.
    pellbrook::test::writeQuestionBank(path, QStringLiteral(R"SQL(
      INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 2), ('s2', '初级 程序员', 1);
      INSERT INTO Chapter (id, name, subjectid, orderNum) VALUES ('c1', '第一章', 's1', 2), ('c2', '第二章', 's1', 1);
      INSERT INTO KnowledgePoint (id, name, subjectid, chapterid, orderNum) VALUES ('k1', '知识点', 's1', 'c1', 1);
      INSERT INTO TestPaper (id, name, subjectid, duration, orderNum) VALUES
        ('p1', '卷一', 's1', 150, 1), ('p2', '卷二', 's1', 120, 3), ('p3', '卷三', 's2', 90, 2);
      INSERT INTO Question (id, title, content, type, score, rightanswer, knowledgepointid, chapterid, testpaperid, subjectid) VALUES
        ('q1', '一', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 1, 'B', 'k1', 'c1', 'p1', 's1'),
        ('q2', '二', '%1', NULL, NULL, 'AC', NULL, 'c1', 'p1', 's1'),
        ('q3', '三', NULL, 1, 15, '', NULL, '', NULL, 's1'),
        ('q4', '四', 'not json', 0, 1, 'A', NULL, NULL, NULL, 's1'),
        ('q''6', '六', NULL, 2, 25, NULL, 'k1', 'c2', NULL, 's1'),
        ('q5', '五', NULL, 0, 1, 'A', NULL, 'c9', 'p3', 's2');
    )SQL").arg(QString::fromLatin1(options2.toUtf8().toBase64())));
    // Opened for writing because some tests insert, damage or drop data through this handle.
    db = pellbrook::test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
  }

  // The path is built from the folder, so the folder comes first. Members are destroyed in
  // reverse, so this handle on the database is released before the folder object goes.
  pellbrook::test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
};

TEST_F(QuestionBankServicesTest, QuestionsByIdKeepTheRequestedOrder) {
  QuestionServiceSqlite questions(db);
  // An unknown id is skipped without leaving a gap, and an id asked for twice comes back twice.
  EXPECT_EQ(idsOf(pellbrook::test::waitFor(questions.getByIdsInOrder({"q2", "q1", "unknown", "q1"}))), (QStringList{"q2", "q1", "q1"}));
  EXPECT_TRUE(pellbrook::test::waitFor(questions.getByIdsInOrder({})).empty());
  EXPECT_TRUE(pellbrook::test::waitFor(questions.getByIds({})).empty());
  // "q''6" is the spelling used inside SQL text, not the id, so it must find nothing. If ids were
  // pasted into the statement, the two spellings could be confused. The result is sorted because
  // getByIds is not held to any order; the quote sorts before the digit 1.
  auto found = idsOf(pellbrook::test::waitFor(questions.getByIds({"q1", "nope", "q''6", "q'6"})));
  found.sort();
  EXPECT_EQ(found, (QStringList{"q'6", "q1"}));

  auto q2 = pellbrook::test::waitFor(questions.getById(QStringLiteral("q2")));
  ASSERT_TRUE(q2);
  EXPECT_EQ(q2->type(), 0);  // NULL type reads as choice
  // A NULL score reads as 0.
  EXPECT_EQ(q2->score(), 0);
  EXPECT_FALSE(q2->knowledgepointid());
  EXPECT_FALSE(pellbrook::test::waitFor(questions.getById(QStringLiteral("nope"))));
}

// Ids travel to SQLite as one JSON array: ids that JSON must escape, and ids
// outside ASCII, come back as themselves, in the order asked, for every kind of read.
TEST_F(QuestionBankServicesTest, UnusualIdsComeBackInTheRequestedOrder) {
  const QStringList unusual = {QStringLiteral("q\"quote"), QStringLiteral("back\\slash"), QStringLiteral("tab\there"),
                               QStringLiteral("题目七"), QStringLiteral("[x],{y}"), QStringLiteral("é")};
  // The ids are bound, so they reach the table exactly as written here and any change to them must
  // come from the reads under test.
  auto insert = db->run([unusual](SqliteConnection& c) {
    for (const QString& id : unusual) {
      auto stmt = c.prepare(QStringLiteral("INSERT INTO Question (id, title, content, type, subjectid) VALUES (?, ?, ?, 0, 's1')"));
      stmt.bind(1, id).bind(2, QStringLiteral("题 ") + id).bind(3, QStringLiteral(R"([{"key":"A","content":"甲"}])"));
      stmt.execute();
    }
  });
  pellbrook::test::waitFor(std::move(insert));

  QuestionServiceSqlite questions(db);
  // One id is asked for twice and one is unknown, so the nine entries must give eight questions.
  const QStringList asked = {unusual[3], QStringLiteral("q1"), unusual[0], QStringLiteral("unknown"), unusual[5],
                             unusual[1], unusual[3], unusual[2], unusual[4]};
  QStringList expected = asked;
  expected.removeAll(QStringLiteral("unknown"));
  for (const auto fields : {QuestionFields::All, QuestionFields::ListRow, QuestionFields::Grouping}) {
    SCOPED_TRACE(static_cast<int>(fields));
    const auto set = pellbrook::test::waitFor(questions.getByIdsInOrder(asked, fields));
    EXPECT_EQ(idsOf(set), expected);
    // The grouping read leaves the title out, so there is no text to compare.
    if (fields != QuestionFields::Grouping) {
      EXPECT_EQ(set.front().title(), QStringLiteral("题 题目七"));
    }
  }
  const auto withOptions = pellbrook::test::waitFor(questions.getByIdsInOrderWithOptions(asked));
  EXPECT_EQ(idsOf(withOptions.questions), expected);
  // The options run parallel to the questions. This size check also protects the front() calls
  // below.
  ASSERT_EQ(withOptions.options.size(), static_cast<size_t>(expected.size()));
  EXPECT_EQ(withOptions.options.front().front().content, QStringLiteral("甲"));
}

// The rows of an in-order read line up with the ids asked for, however many
// are unknown, given twice, or not even valid text.
TEST_F(QuestionBankServicesTest, RowsReadInOrderLineUpWithTheirIds) {
  QuestionServiceSqlite questions(db);
  // The lone surrogate has no valid UTF-8 form. It has to count as one more unknown id, without
  // shifting the ids after it or failing the whole read.
  const QStringList ids = {"q2", "nope", "q1", "q2", QString(QChar(0xD800)), "q'6", "zz"};
  auto rows = pellbrook::test::waitFor(questions.getByIdsInOrder(ids));
  QList<qsizetype> found;
  QList<qsizetype> missing;
  // Walks the ids and the shorter list of rows together and calls one of the two callbacks for
  // each position. Seven ids meet four rows here: positions 0, 2, 3 and 5 take a row, and 1, 4 and
  // 6 are reported missing. A row handed to the wrong position would fail the id check in the
  // first callback.
  walkRequestedIds(
      ids, rows,
      [&](qsizetype k, Question&& q) {
        EXPECT_EQ(q.id(), ids[k]);
        found << k;
      },
      [&](qsizetype k) { missing << k; });
  EXPECT_EQ(found, (QList<qsizetype>{0, 2, 3, 5}));
  EXPECT_EQ(missing, (QList<qsizetype>{1, 4, 6}));
}

TEST_F(QuestionBankServicesTest, CountsFollowTheClassifiedBankAndGroupById) {
  QuestionServiceSqlite questions(db);
  EXPECT_EQ(pellbrook::test::waitFor(questions.getQuestionCountBySubject(QStringLiteral("s1"), false)), 5);
  // q3 and q4 fall out, having neither a usable chapter nor a knowledge point. q2 stays although
  // it has a chapter only.
  EXPECT_EQ(pellbrook::test::waitFor(questions.getQuestionCountBySubject(QStringLiteral("s1"), true)), 3);
  EXPECT_EQ(pellbrook::test::waitFor(questions.getQuestionCountBySubject(QStringLiteral("none"), false)), 0);
  EXPECT_EQ(idsOf(pellbrook::test::waitFor(questions.getQuestionBySubject(QStringLiteral("s1")))), (QStringList{"q1", "q2", "q'6"}));

  const auto byChapter = pellbrook::test::waitFor(questions.getQuestionCountsGroupByChapter(QStringLiteral("s1")));
  // c1 has q1 and q2, and c2 has q'6. q3 has an empty chapterid and q4 a NULL one, yet the empty
  // key counts 1 and not 2.
  EXPECT_EQ(byChapter, (QHash<QString, qint64>{{"c1", 2}, {"c2", 1}, {"", 1}}));
  // Questions without a paper get no entry, and p3 is absent because its question belongs to s2.
  EXPECT_EQ(pellbrook::test::waitFor(questions.getQuestionCountsGroupByPaper(QStringLiteral("s1"))), (QHash<QString, qint64>{{"p1", 2}}));
  KnowledgePointServiceSqlite points(db);
  EXPECT_EQ(pellbrook::test::waitFor(points.getQuestionCountsGroupByKnowledgePoint(QStringLiteral("s1"))),
            (QHash<QString, qint64>{{"k1", 2}}));
  EXPECT_EQ(idsOf(pellbrook::test::waitFor(questions.getQuestionByTestPaper(QStringLiteral("p3")))), (QStringList{"q5"}));
}

TEST_F(QuestionBankServicesTest, SelectionsBindEveryValue) {
  QuestionServiceSqlite questions(db);
  struct Case {
    const char* name;
    QuestionSelection selection;
    QStringList expected;
  };
  // Starts from the five questions of s1 and takes away two. Unclassified ones stay in, so q3 and
  // q4 are expected.
  QuestionSelection fill = QuestionSelection::bySubject(QStringLiteral("s1"));
  fill.excludedIds = {"q1", "q2"};
  QuestionSelection choices = QuestionSelection::bySubject(QStringLiteral("s1"));
  // Each condition removes a different row: the type filter drops q2, whose NULL type matches no
  // number in SQL even though the model reads it as 0, and classifiedOnly drops q4. Only q1 passes
  // both.
  choices.types = {0};
  choices.classifiedOnly = true;
  // An empty id list and an untouched selection must both give nothing, not the whole bank. The
  // two injection cases would return rows if their text became part of the statement; as bound
  // values they match no id.
  const std::vector<Case> cases = {
      {"chapter", QuestionSelection::byChapter("s1", "c1"), {"q1", "q2"}},
      {"knowledge point", QuestionSelection::byKnowledgePoint("s1", "k1"), {"q1", "q'6"}},
      {"paper", QuestionSelection::byTestPaper("s2", "p3"), {"q5"}},
      {"ids with a quote", QuestionSelection::byIds({"q'6", "q4"}), {"q4", "q'6"}},
      {"no ids", QuestionSelection::byIds({}), {}},
      {"nothing chosen", QuestionSelection{}, {}},
      {"random fill", fill, {"q3", "q4", "q'6"}},
      {"search", QuestionSelection::search("s1", "六"), {"q'6"}},
      {"type and classified (a NULL type is no type)", choices, {"q1"}},
      {"injection stays a value", QuestionSelection::byChapter("s1' OR '1'='1", "c1"), {}},
      {"injection in an id", QuestionSelection::byIds({"x') OR 1=1 --"}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ids = idsOf(pellbrook::test::waitFor(questions.getAllByFiltered(c.selection)));
    // Selections are compared as sets, so both sides are sorted.
    ids.sort();
    auto expected = c.expected;
    expected.sort();
    EXPECT_EQ(ids, expected);
    // Each selection must also survive a trip through JSON, quotes and empty lists included.
    EXPECT_EQ(QuestionSelection::fromJson(c.selection.toJson()), c.selection);
  }
  // A single string in place of the list of ids is refused, not read as a list of one.
  EXPECT_THROW(QuestionSelection::fromJson(Json::parse(R"({"ids": "q1"})")), std::invalid_argument);
}

TEST_F(QuestionBankServicesTest, AnswerOptionsAreParsedFromTheOptionsJson) {
  AnswerServiceSqlite answers(db);
  const auto q1 = pellbrook::test::waitFor(answers.getAnswersByQuestionId(QStringLiteral("q1")));
  ASSERT_EQ(q1.size(), 2u);
  EXPECT_EQ(q1[0].key, "A");
  EXPECT_EQ(q1[0].content, "甲");
  EXPECT_EQ(q1[0].isright, 0);
  EXPECT_EQ(q1[1].isright, 1);
  EXPECT_TRUE(pellbrook::test::waitFor(answers.getAnswersByQuestionId(QStringLiteral("q4"))).empty());  // not JSON
  EXPECT_TRUE(pellbrook::test::waitFor(answers.getAnswersByQuestionId(QStringLiteral("nope"))).empty());

  const auto byId = pellbrook::test::waitFor(answers.getAnswersByQuestionIds({"q1", "q2", "nope"}));
  // The unknown id gets no entry, so three ids give two.
  EXPECT_EQ(byId.size(), 2);
  const auto& q2 = byId.value(QStringLiteral("q2"));  // Base64 options; the keyless one is dropped
  ASSERT_EQ(q2.size(), 2u);
  EXPECT_EQ(q2[1].key, "C");
  EXPECT_EQ(q2[0].isright + q2[1].isright, 2);
  EXPECT_TRUE(pellbrook::test::waitFor(answers.getAnswersByQuestionIds({})).isEmpty());

  // Numbers as keys, a key contained in a longer right key.
  const auto parsed = AnswerServiceSqlite::parseAnswers(
      QStringLiteral(R"([{"key":1,"content":2},{"key":"B"},"loose",null])"), QStringLiteral("12"), QStringLiteral("x"));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].key, "1");
  EXPECT_EQ(parsed[0].content, "2");
  EXPECT_EQ(parsed[0].isright, 1);
  EXPECT_EQ(parsed[1].content, "");
}

// A set with its options in one statement gives what the separate reads give.
TEST_F(QuestionBankServicesTest, SetsWithOptionsMatchTheSeparateReads) {
  QuestionServiceSqlite questions(db);
  AnswerServiceSqlite answers(db);
  // Compares position by position. The size checks come first because the loop indexes both lists;
  // in a lambda a failed ASSERT leaves only the lambda, so the rest of the test still runs.
  auto expectSame = [&](const QuestionsWithOptions& set, const std::vector<Question>& expected) {
    ASSERT_EQ(set.questions.size(), expected.size());
    ASSERT_EQ(set.options.size(), expected.size());
    QStringList ids = idsOf(expected);
    const auto options = pellbrook::test::waitFor(answers.getAnswersByQuestionIds(ids));
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].id().toStdString());
      EXPECT_EQ(set.questions[i].toMap().toString(), expected[i].toMap().toString());
      // A question without readable options may have no entry in the map, and value() then gives
      // an empty list. A repeated question looks up the same entry each time.
      const auto& want = options.value(expected[i].id());
      ASSERT_EQ(set.options[i].size(), want.size());
      for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(set.options[i][k].key, want[k].key);
        EXPECT_EQ(set.options[i][k].content, want[k].content);
        EXPECT_EQ(set.options[i][k].isright, want[k].isright);
      }
    }
  };
  // Covers a repeated id, an unknown one, content that is not JSON (q4) and no content at all
  // (q3), so empty option lists have to keep their place too.
  const QStringList ids = {"q2", "q1", "unknown", "q1", "q4", "q3"};
  expectSame(pellbrook::test::waitFor(questions.getByIdsInOrderWithOptions(ids)),
             pellbrook::test::waitFor(questions.getByIdsInOrder(ids)));
  const auto chapter = QuestionSelection::byChapter("s1", "c1");
  expectSame(pellbrook::test::waitFor(questions.getAllByFilteredWithOptions(chapter)),
             pellbrook::test::waitFor(questions.getAllByFiltered(chapter)));
  EXPECT_TRUE(pellbrook::test::waitFor(questions.getByIdsInOrderWithOptions({})).questions.empty());
  EXPECT_TRUE(pellbrook::test::waitFor(questions.getAllByFilteredWithOptions(QuestionSelection{})).questions.empty());

  // A value of the wrong type fails the read with the same message either way.
  struct Damage {
    const char* sql;
    const char* message;
  };
  // The second statement first sets chapter back to NULL, as otherwise the damage of the first
  // case would still be there to be reported. SQLite keeps text that is no number as text even in
  // an integer column, so 'x7' reaches the reader as a string.
  const std::vector<Damage> damages = {
      {"UPDATE Question SET chapter = X'00' WHERE id = 'q3'",
       "TypeError: type 'Uint8List' is not a subtype of type 'String?' of 'chapter'"},
      {"UPDATE Question SET chapter = NULL, orderNum = 'x7' WHERE id = 'q3'",
       "TypeError: type 'String' is not a subtype of type 'int?' of 'orderNum'"},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.sql);
    auto damage = db->run([sql = QString::fromUtf8(d.sql)](SqliteConnection& c) { c.executeScript(sql); });
    pellbrook::test::waitFor(std::move(damage));
    // q3 is read once alone and once in a set with options, so both ways of building a question
    // meet the same bad value.
    for (auto read : {std::function<void()>([&] { pellbrook::test::waitFor(questions.getById(QStringLiteral("q3"))); }),
                      std::function<void()>([&] { pellbrook::test::waitFor(questions.getByIdsInOrderWithOptions({"q1", "q3"})); })}) {
      try {
        read();
        ADD_FAILURE() << "no error";
      } catch (const RowTypeError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(d.message));
      }
    }
  }
}

// The stored options in every form the JSON text may take: the result does
// not depend on which reading path a text takes.
TEST_F(QuestionBankServicesTest, OptionsReadTheSameInEveryJsonForm) {
  struct Case {
    const char* name;
    QByteArray json;
    QStringList expected;  // "key=content" per option; right is "B"
  };
  // Reading is all or nothing: one syntax error, trailing text or invalid UTF-8 empties the whole
  // list, even when a complete option came before it. Odd but valid JSON is tolerated instead, so
  // unknown keys and values of other types are passed over, and only elements without a key are
  // dropped. The last two cases hold an overlong sequence and an encoded surrogate, both of which
  // UTF-8 forbids.
  const std::vector<Case> cases = {
      {"plain", R"([{"key":"A","content":"甲"},{"key":"B","content":"乙"}])", {"A=甲", "B=乙"}},
      {"blanks everywhere", " \r\n[ { \"key\" : \"A\" , \"content\" : \"x\" } ]\t", {"A=x"}},
      {"empty list", "[]", {}},
      {"escapes", R"([{"key":"A","content":"\"q\" \\ \/ \n\t\u4e2d\ud83d\ude00"}])", {"A=\"q\" \\ / \n\t中😀"}},
      {"escaped key name", R"([{"k\u0065y":"B","content":"c"}])", {"B=c"}},
      {"null content and missing key", R"([{"key":"A","content":null},{"content":"x"},{}])", {"A="}},
      {"later value wins", R"([{"key":"A","key":"B","content":"x"}])", {"B=x"}},
      {"other keys", R"([{"id":"7","key":"A","content":"x","note":null}])", {"A=x"}},
      {"other value types", R"([{"key":"A","content":"x","score":2.5,"tags":["t"],"ok":true}])", {"A=x"}},
      {"number key", R"([{"key":12,"content":3}])", {"12=3"}},
      {"loose elements", R"(["A",{"key":"B"},null,1])", {"B="}},
      {"byte order mark", "\xEF\xBB\xBF[{\"key\":\"A\"}]", {"A="}},
      {"not a list", R"({"key":"A"})", {}},
      {"trailing text", R"([{"key":"A"}] x)", {}},
      {"trailing comma", R"([{"key":"A"},])", {}},
      {"lone surrogate", R"([{"key":"A","content":"\ud800"}])", {}},
      {"raw control character", "[{\"key\":\"A\",\"content\":\"a\x01b\"}]", {}},
      {"bad UTF-8", "[{\"key\":\"A\",\"content\":\"\xC0\xAF\"}]", {}},
      {"surrogate in UTF-8", "[{\"key\":\"A\",\"content\":\"\xED\xA0\x80\"}]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList got;
    // Every case uses "B" as the right answer, so the flag can be worked out from the key alone.
    for (const Answer& a : AnswerServiceSqlite::parseAnswersUtf8(c.json, QStringLiteral("B"), QStringLiteral("q"))) {
      got << a.key + QLatin1Char('=') + a.content;
      EXPECT_EQ(a.isright, a.key == QLatin1String("B") ? 1 : 0);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(QuestionBankServicesTest, CataloguesAreOrderedByOrderNum) {
  TestPaperServiceSqlite papers(db);
  // The full list runs from the highest orderNum down (3, 2, 1), while the list for one subject
  // below runs upwards.
  EXPECT_EQ(idsOfRecords(pellbrook::test::waitFor(papers.getAll())), (QStringList{"p2", "p3", "p1"}));
  EXPECT_EQ(idsOfRecords(pellbrook::test::waitFor(papers.getAllBySubjectId(QStringLiteral("s1")))), (QStringList{"p1", "p2"}));
  EXPECT_TRUE(pellbrook::test::waitFor(papers.getAllBySubjectId(QStringLiteral("none"))).empty());
  EXPECT_EQ(pellbrook::test::waitFor(papers.getById(QStringLiteral("p1")))->duration, 150);

  SubjectServiceSqlite subjects(db);
  // Subjects and chapters ascend by orderNum, so s2 with 1 comes before s1 with 2, against the
  // order of insertion.
  EXPECT_EQ(idsOfRecords(pellbrook::test::waitFor(subjects.getAllSubjects())), (QStringList{"s2", "s1"}));
  EXPECT_EQ(pellbrook::test::waitFor(subjects.getAll()).size(), 2u);
  EXPECT_EQ(pellbrook::test::waitFor(subjects.getById(QStringLiteral("s1")))->name, "中级 软件设计师");
  EXPECT_FALSE(pellbrook::test::waitFor(subjects.getById(QString())));

  ChapterServiceSqlite chapters(db);
  EXPECT_EQ(idsOfRecords(pellbrook::test::waitFor(chapters.getChaptersBySubjectId(QStringLiteral("s1")))), (QStringList{"c2", "c1"}));
  KnowledgePointServiceSqlite points(db);
  EXPECT_EQ(idsOfRecords(pellbrook::test::waitFor(points.getBySubjectId(QStringLiteral("s1")))), (QStringList{"k1"}));

  // Without the table the per-subject list is empty instead of an error.
  auto drop = db->run([](SqliteConnection& c) { c.executeScript(QStringLiteral("DROP TABLE TestPaper")); });
  pellbrook::test::waitFor(std::move(drop));
  EXPECT_TRUE(pellbrook::test::waitFor(papers.getAllBySubjectId(QStringLiteral("s1"))).empty());
  // The full list still reports the missing table as an error.
  EXPECT_THROW(pellbrook::test::waitFor(papers.getAll()), DatabaseError);
}

// Every question of the shipped seed, kept as its stored bytes, gives the
// values of its row read value by value, and shows the same title and options.
TEST(QuestionBankSeedTest, StoredBytesShowTheTextsOfEverySeedQuestion) {
  pellbrook::test::DataFolderFixture folder;
  const QString path = folder.path(QStringLiteral("seed.db"));
  pellbrook::test::writeFile(path, pellbrook::test::seedDatabaseBytes());
  auto db = pellbrook::test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
  // Reads the raw rows past the question service, to have values that do not depend on the code
  // under test.
  const SqlRows rows = pellbrook::test::waitFor(db->run(
      [](SqliteConnection& c) { return c.query(QStringLiteral("SELECT * FROM Question ORDER BY rowid"), {}); }));
  ASSERT_FALSE(rows.empty());
  QStringList ids;
  for (const SqlRow& row : rows) ids << row_reader::text(row, u"id");
  QuestionServiceSqlite questions(db);
  // Asking in the order of the raw rows makes read[i] and rows[i] the same question.
  const std::vector<Question> read = pellbrook::test::waitFor(questions.getByIdsInOrder(ids));
  ASSERT_EQ(read.size(), rows.size());

  int encodedTitles = 0;
  int encodedOptions = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SqlRow& row = rows[i];
    const Question& q = read[i];
    SCOPED_TRACE(ids[qsizetype(i)].toStdString());
    const SqlRow stored = q.toMap();
    // Goes through the columns that toMap gives and looks each one up in the raw row by name, so
    // column order does not matter.
    for (int c = 0; c < stored.size(); ++c) {
      const SqlValue* want = row.find(stored.name(c));
      ASSERT_NE(want, nullptr) << stored.name(c).toStdString();
      EXPECT_EQ(stored.value(c), *want) << stored.name(c).toStdString();
    }
    const QString title = row_reader::text(row, u"title");
    const std::optional<QString> content = row_reader::optionalText(row, u"content");
    const QString right = row_reader::text(row, u"rightanswer");
    EXPECT_EQ(decodeDisplayHtml(q.title()), decodeDisplayHtml(title));
    if (decodeQuestionContent(title) != title) ++encodedTitles;
    if (content && decodeQuestionContent(*content) != *content) ++encodedOptions;
    const auto want = AnswerServiceSqlite::parseAnswers(content, right, q.id());
    // The same options by two routes: above from the text of the raw row, here from the bytes kept
    // in the question.
    const auto shown = AnswerServiceSqlite::parseAnswersUtf8(q.contentUtf8(), right, q.id());
    ASSERT_EQ(shown.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(shown[k].key, want[k].key);
      EXPECT_EQ(shown[k].content, want[k].content);
      EXPECT_EQ(shown[k].isright, want[k].isright);
    }
  }
  // The seed holds both encodings, so both paths above were taken.
  EXPECT_GT(encodedTitles, 0);
  EXPECT_GT(encodedOptions, 0);
}

// The reads behind the lists (chapter, search, wrong answers, favourites,
// groups) decode no options, however much of their rows is read; the options
// of one question are decoded when asked for, once per ask.
TEST_F(QuestionBankServicesTest, ListReadsDecodeNoOptions) {
  // The probe may be called from whichever thread does the decoding, so the list it fills is
  // guarded.
  std::mutex lock;
  QStringList decoded;
  AnswerServiceSqlite::setDecodingProbeForTesting([&](const QString& id) {
    std::lock_guard<std::mutex> hold(lock);
    decoded << id;
  });
  // The probe is set through a static function and captures locals of this test by reference, so
  // it must not outlive them. Being declared after them, this guard is destroyed first, and it
  // clears the probe even when an ASSERT leaves the test early.
  struct ProbeReset {
    ~ProbeReset() { AnswerServiceSqlite::setDecodingProbeForTesting(nullptr); }
  } reset;
  QuestionServiceSqlite questions(db);
  const QStringList all = {"q1", "q2", "q3", "q4", "q5", "q'6"};
  const std::vector<std::vector<Question>> lists = {
      pellbrook::test::waitFor(questions.getAllByFiltered(QuestionSelection::byChapter("s1", "c1"))),
      pellbrook::test::waitFor(questions.getByIds(all)),
      pellbrook::test::waitFor(questions.getByIdsInOrder(all)),
      pellbrook::test::waitFor(questions.getQuestionBySubject(QStringLiteral("s1"))),
      pellbrook::test::waitFor(questions.searchByTitle(QStringLiteral("s1"), QStringLiteral("二"))),
      pellbrook::test::waitFor(questions.getQuestionByTestPaper(QStringLiteral("p1"))),
  };
  int rows = 0;
  for (const auto& list : lists) {
    for (const Question& q : list) {
      // Every column a list could show.
      rows += q.toMap().size() > 0 ? 1 : 0;
      EXPECT_FALSE(q.title().isEmpty());
    }
  }
  // Shows that the lists were not empty, without which the next check would prove nothing. The two
  // reads of all six ids alone give twelve rows.
  EXPECT_GT(rows, 6);
  EXPECT_TRUE(decoded.isEmpty()) << decoded.join(',').toStdString();

  // lists[2] is the read in the requested order, so index 1 is q2 and index 3 further down is q4.
  const Question q2 = lists[2][1];
  ASSERT_EQ(q2.id(), "q2");
  const DecodedOptions options = AnswerServiceSqlite::decodeOptions(q2);
  EXPECT_EQ(options.answers.size(), 2u);  // Base64 of a list with a keyless option
  EXPECT_TRUE(options.error.isEmpty());
  // Exactly one entry: the earlier reads added none, and one request decodes once.
  EXPECT_EQ(decoded, QStringList{"q2"});
  // Options that cannot be read come back as an empty list with an error text, not as an
  // exception.
  const DecodedOptions broken = AnswerServiceSqlite::decodeOptions(lists[2][3]);
  EXPECT_TRUE(broken.answers.empty());
  EXPECT_FALSE(broken.error.isEmpty()) << "q4's options are not JSON";
}

// A list's narrow read holds what its rows show and act on, the same as the
// full read; what no row shows (options, analysis, answer) is left unread.
TEST_F(QuestionBankServicesTest, ListReadsHoldTheColumnsTheyShow) {
  QuestionServiceSqlite questions(db);
  // Mixes questions with and without a knowledge point, a paper or a stored type, and includes one
  // of the other subject.
  const QStringList ids = {"q2", "q1", "q'6", "q5"};
  const auto full = pellbrook::test::waitFor(questions.getByIdsInOrder(ids));
  ASSERT_EQ(idsOf(full), ids);
  struct Case {
    QuestionFields fields;
    bool showsRow;  // stem, type, score and chapter name
  };
  for (const Case& c : {Case{QuestionFields::ListRow, true}, Case{QuestionFields::Grouping, false}}) {
    SCOPED_TRACE(static_cast<int>(c.fields));
    const auto ordered = pellbrook::test::waitFor(questions.getByIdsInOrder(ids, c.fields));
    ASSERT_EQ(idsOf(ordered), ids);
    auto unordered = idsOf(pellbrook::test::waitFor(questions.getByIds(ids, c.fields)));
    unordered.sort();
    // The plain read may return any order, so the ids are sorted before comparing.
    EXPECT_EQ(unordered, (QStringList{"q'6", "q1", "q2", "q5"}));
    for (size_t i = 0; i < full.size(); ++i) {
      const Question& narrow = ordered[i];
      const Question& whole = full[i];
      SCOPED_TRACE(whole.id().toStdString());
      EXPECT_EQ(narrow.subjectid(), whole.subjectid());
      EXPECT_EQ(narrow.chapterid(), whole.chapterid());
      EXPECT_EQ(narrow.knowledgepointid(), whole.knowledgepointid());
      EXPECT_EQ(narrow.testpaperid(), whole.testpaperid());
      // Grouping must leave the title empty, whereas the row read must match the full one.
      EXPECT_EQ(narrow.title(), c.showsRow ? whole.title() : QString());
      if (c.showsRow) {
        EXPECT_EQ(narrow.type(), whole.type());
        EXPECT_EQ(narrow.score(), whole.score());
        EXPECT_EQ(narrow.chapter(), whole.chapter());
      }
      EXPECT_TRUE(narrow.contentUtf8().isEmpty());
      EXPECT_FALSE(narrow.rightanswer());
      EXPECT_FALSE(narrow.parse());
    }
  }
  // The full read does hold what the narrow ones leave out.
  EXPECT_FALSE(full[0].contentUtf8().isEmpty());
  EXPECT_TRUE(full[0].rightanswer());
}

}  // namespace
