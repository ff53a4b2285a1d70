/*
 * Checks how the data models are read from database rows and server JSON, and written back.
 * Reading is strict about types but lenient about gaps: a wrong type throws, while NULL or an
 * absent column takes a default. Question gets the closest look, because it packs all its columns
 * into one buffer where a change to one could disturb the others. The two record types at the end
 * accept several spellings of a key, so the order in which these are tried matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/models/practice_records.h"
#include "core/json/json.h"
#include "data/models/question_bank_models.h"
#include "data/models/row_reader.h"
#include "data/models/user_data_models.h"

using namespace pellbrook;

namespace {

// Splits the pairs into two parallel lists: the name at an index belongs to the value at the same
// index, and the cells keep the order given.
SqlRow rowOf(std::vector<std::pair<QString, SqlValue>> cells) {
  std::vector<QString> names;
  std::vector<SqlValue> values;
  for (auto& [n, v] : cells) {
    names.push_back(n);
    values.push_back(v);
  }
  return SqlRow(std::make_shared<const SqlColumns>(std::move(names)), std::move(values));
}

TEST(RowModelsTest, ReadersFailOnAValueOfTheWrongType) {
  struct Case {
    const char* name;
    std::function<void()> read;
  };
  // Each row holds one cell of the wrong type. Nothing is converted, not even text that looks like
  // a number: "3" fails for orderNum just as 1.5 does.
  const std::vector<Case> cases = {
      {"orderNum as digits text", [] { Chapter::fromMap(rowOf({{"id", QString("c")}, {"orderNum", QString("3")}})); }},
      {"orderNum as real", [] { KnowledgePoint::fromMap(rowOf({{"orderNum", 1.5}})); }},
      {"id as integer", [] { Question::fromMap(rowOf({{"id", qint64(7)}})); }},
      {"checked-only enable", [] { Subject::fromMap(rowOf({{"id", QString("s")}, {"enable", QString("yes")}})); }},
      {"checked-only pid", [] { Chapter::fromMap(rowOf({{"pid", qint64(1)}})); }},
      {"checked-only passScore", [] { TestPaper::fromMap(rowOf({{"passScore", QString("45")}})); }},
      {"key_value key", [] { KeyValue::fromMap(rowOf({{"key", qint64(1)}, {"value", QString("v")}})); }},
      {"note createTime", [] { Note::fromMap(rowOf({{"createTime", QString("now")}})); }},
      {"blob content", [] { Question::fromMap(rowOf({{"content", QByteArray("x")}})); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.read(), RowTypeError);
  }
  try {
    Chapter::fromMap(rowOf({{"orderNum", QString("3")}}));
  } catch (const RowTypeError& e) {
    // The message names the type found, the type expected and the column, and is compared word for
    // word.
    EXPECT_EQ(e.text(), "TypeError: type 'String' is not a subtype of type 'int?' of 'orderNum'");
  }
}

TEST(RowModelsTest, NullsAndAbsentColumnsTakeTheDefaults) {
  // Three columns are NULL and others, such as subjectid, are absent; both kinds must read without
  // an error. Numbers become 0 and required text becomes empty, while optional text has no value.
  const Question q = Question::fromMap(rowOf({{"id", QString("q1")}, {"type", std::monostate{}},
                                              {"score", std::monostate{}}, {"content", std::monostate{}}}));
  EXPECT_EQ(q.type(), 0);
  EXPECT_EQ(q.score(), 0);
  EXPECT_FALSE(q.content());
  EXPECT_EQ(q.subjectid(), "");
  const Note n = Note::fromMap(rowOf({{"id", QString("n")}, {"updateTime", std::monostate{}}}));
  // A NULL time reads as the epoch, not as an invalid date.
  EXPECT_EQ(n.updateTime.toMSecsSinceEpoch(), 0);
  const TestPaper p = TestPaper::fromMap(rowOf({{"duration", qint64(150)}, {"year", qint64(2023)}}));
  EXPECT_EQ(p.duration, 150);
}

TEST(RowModelsTest, QuestionRoundTripsThroughItsMap) {
  Question q;
  q.setId("q9");
  q.setTitle("题干");
  q.setContent(QString("[]"));
  q.setType(1);
  q.setParse(QString("enc"));
  q.setScore(15);
  q.setRightanswer(QString("AC"));
  q.setChapterid(QString("c1"));
  q.setSubjectid("s1");
  q.setRowVersion(42);
  q.setOrderNum(3);
  q.setNewest(1);
  const SqlRow map = q.toMap();
  // All 18 columns are written, positions 0 to 17, whether set or not.
  ASSERT_EQ(map.size(), 18);
  EXPECT_EQ(map.name(0), "id");
  EXPECT_EQ(map.name(17), "newest");
  // analysis was never set, yet its column is present with a NULL; find returns a pointer to the
  // cell, so the column must exist for the dereference.
  EXPECT_TRUE(isNull(*map.find(u"analysis")));
  const Question back = Question::fromMap(map);
  EXPECT_EQ(back.id(), q.id());
  EXPECT_EQ(back.content(), q.content());
  EXPECT_EQ(back.parse(), q.parse());
  EXPECT_EQ(back.analysis(), q.analysis());
  EXPECT_EQ(back.rightanswer(), q.rightanswer());
  EXPECT_EQ(back.chapterid(), q.chapterid());
  EXPECT_EQ(back.knowledgepointid(), q.knowledgepointid());
  EXPECT_EQ(back.rowVersion(), 42);
  EXPECT_EQ(back.newest(), 1);
}

// A question keeps its row in one buffer: every column reads back what was
// stored, at the edges of what the buffer's header holds, and changing one
// column leaves the others as they were.
TEST(RowModelsTest, QuestionKeepsEveryColumnInItsOneBuffer) {
  // Two bytes reach 65535 at most, so 70000 characters exceed that even at one byte each.
  const QString longText(70000, QChar(u'题'));  // past what two-byte ends can reach
  struct Case {
    const char* name;
    QString title;
    std::optional<QString> parse;
    qint64 type, score, rowVersion, orderNum, newest;
  };
  // The integers sit where a stored width would change: 127 fits a signed byte and 128 does not,
  // -300 needs two bytes, 1LL << 40 needs more than four, and the limits of qint64 need all eight.
  const Case cases[] = {
      {"small", QStringLiteral("题干"), QString("enc"), 0, 1, 2, 3, 0},
      {"empty text and NULL differ", QString(""), QString(""), 1, -1, -300, 127, 128},
      {"widest integers", QStringLiteral("t"), std::nullopt, std::numeric_limits<qint64>::min(),
       std::numeric_limits<qint64>::max(), -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()},
      {"texts past 64 KB", longText, longText, 2, 15, 1LL << 40, -(1LL << 40), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Question q;
    // A new question must be readable before anything is set.
    EXPECT_EQ(q.type(), 0);
    EXPECT_FALSE(q.parse());
    q.setId("q1");
    q.setTitle(c.title);
    q.setParse(c.parse);
    q.setType(c.type);
    q.setScore(c.score);
    q.setRowVersion(c.rowVersion);
    q.setOrderNum(c.orderNum);
    q.setNewest(c.newest);
    q.setSubjectid("s1");
    // The same checks run on the question itself and on one rebuilt from its map, so storing and
    // converting are both covered.
    for (const Question& read : {q, Question::fromMap(q.toMap())}) {
      EXPECT_EQ(read.id(), "q1");
      EXPECT_EQ(read.idUtf8(), QByteArrayView("q1"));
      EXPECT_EQ(read.title(), c.title);
      EXPECT_EQ(read.parse(), c.parse);
      // content and analysis were never set and must stay without a value, however long the texts
      // around them are.
      EXPECT_FALSE(read.content());
      EXPECT_FALSE(read.analysis());
      EXPECT_EQ(read.type(), c.type);
      EXPECT_EQ(read.score(), c.score);
      EXPECT_EQ(read.rowVersion(), c.rowVersion);
      EXPECT_EQ(read.orderNum(), c.orderNum);
      EXPECT_EQ(read.newest(), c.newest);
      EXPECT_EQ(read.subjectid(), "s1");
    }
    // Removing parse changes how much text the buffer holds, by 70000 characters in the last case,
    // and title and newest must still be found afterwards. The copy must not share the change with
    // q.
    Question changed = q;
    changed.setParse(std::nullopt);
    changed.setScore(7);
    EXPECT_FALSE(changed.parse());
    EXPECT_EQ(changed.score(), 7);
    EXPECT_EQ(changed.title(), c.title);
    EXPECT_EQ(changed.newest(), c.newest);
    EXPECT_EQ(q.parse(), c.parse) << "the copy changed, not the original";
    EXPECT_EQ(q.score(), c.score);
  }
}

TEST(RowModelsTest, ExamRecordReadsServerKeysInOrder) {
  // Taken before the record is read, because a record without a creation time gets the current
  // one; the check below is therefore a lower bound.
  const QDateTime before = QDateTime::currentDateTime();
  // Where both spellings are present, "Id" is tried before "id", so the result is A. The number 95
  // becomes the text "95" and a missing score becomes "0". StartTime is given as milliseconds
  // since the epoch and EndTime as ISO text, and both forms are accepted.
  const auto both = ExamRecord::fromMap(Json::parse(R"({"Id":"A","id":"b","Duration":95,"StartTime":0,
      "TestpaperId":"p","objectname":"n2","EndTime":"2026-03-01T10:20:30"})"));
  EXPECT_EQ(both.id, "A");
  EXPECT_EQ(both.duration, "95");
  EXPECT_EQ(both.score, "0");
  EXPECT_EQ(both.testpaperid, "p");
  EXPECT_EQ(both.objectName, "n2");
  EXPECT_EQ(both.startTime, QDateTime::fromMSecsSinceEpoch(0));
  EXPECT_EQ(both.endTime, QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
  EXPECT_GE(both.createTime, before);
  EXPECT_FALSE(both.doSeri);
  EXPECT_EQ(ExamRecord::fromMap(Json::parse(R"({"id":"only"})")).id, "only");
  // A time that cannot be read as a date throws instead of falling back to a default, and so does
  // a number too far from the epoch.
  EXPECT_ANY_THROW(ExamRecord::fromMap(Json::parse(R"({"StartTime":"yesterday"})")));
  EXPECT_ANY_THROW(ExamRecord::fromMap(Json::parse(R"({"StartTime":8640000000000001})")));
  // Unlike Duration, a number is not turned into text for the ID.
  EXPECT_THROW(ExamRecord::fromMap(Json::parse(R"({"Id":5})")), RowTypeError);
}

TEST(RowModelsTest, AnswerResultRecordReadsItsOwnMapBack) {
  // The result may come under result or isright, and is 0 when neither is there. The text "1" is
  // refused, not converted.
  EXPECT_EQ(AnswerResultRecord::fromMap(Json::parse(R"({"result":2})")).result, 2);
  EXPECT_EQ(AnswerResultRecord::fromMap(Json::parse(R"({"isright":1})")).result, 1);
  EXPECT_EQ(AnswerResultRecord::fromMap(Json::parse(R"({})")).result, 0);
  EXPECT_THROW(AnswerResultRecord::fromMap(Json::parse(R"({"result":"1"})")), RowTypeError);
  // content is preferred over myanswer when both are present.
  EXPECT_EQ(AnswerResultRecord::fromMap(Json::parse(R"({"content":"A","myanswer":"B"})")).myanswer, "A");

  // The 6 ms are there to show that the written text keeps milliseconds, padded to .006.
  const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
  AnswerResultRecord r("r1", "AC", t, t.addSecs(60), "q1", "s1", "p1", 1, t, QString("c1"));
  const Json map = r.toMap();
  // The map keeps insertion order: sorted by name, examid would come before id.
  EXPECT_EQ(map.begin().key(), "id");
  EXPECT_EQ(map["startTime"], "2026-01-02T03:04:05.006");
  // The result is written under isright, so reading the map back relies on the second of the two
  // keys accepted above.
  EXPECT_EQ(map["isright"], 1);
  EXPECT_TRUE(map["examid"].is_null());
  const auto back = AnswerResultRecord::fromMap(map);
  EXPECT_EQ(back.myanswer, "AC");
  EXPECT_EQ(back.result, 1);
  EXPECT_EQ(back.startTime, t);
  EXPECT_EQ(back.endTime, t.addSecs(60));
  EXPECT_EQ(back.chapterid, QString("c1"));
  // A field that was never given comes back without a value, not as empty text.
  EXPECT_FALSE(back.knowledgepointid);
}

}  // namespace
