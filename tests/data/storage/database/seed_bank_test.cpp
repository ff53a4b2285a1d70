/*
 * Writes the app's seed database into a fixture folder, opens it read-only and reads it through
 * the SQLite services. Subjects come first, with their chapters and knowledge points, then papers,
 * then the questions in a single loop. That loop checks each row and keeps tallies, which are
 * tested after it, so the seed must be well formed and also hold at least one question of every
 * tallied kind.
 */
#include <gtest/gtest.h>

#include "constants/subject_abbreviations.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/catalog_services_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "utils/content_decoding.h"

using namespace pellbrook;

namespace {

// The seed shipped with the app is a complete, readable sample bank.
TEST(SeedBankTest, HoldsAUsableSampleBank) {
  pellbrook::test::DataFolderFixture folder;
  const QString path = folder.path(QStringLiteral("seed.db"));
  pellbrook::test::writeFile(path, pellbrook::test::seedDatabaseBytes());
  auto db = pellbrook::test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly));

  const auto subjects = pellbrook::test::waitFor(SubjectServiceSqlite(db).getAllSubjects());
  ASSERT_GE(subjects.size(), 3u);
  bool hasSoftwareDesigner = false;
  for (const auto& s : subjects) {
    // A result equal to the name itself counts as having no abbreviation.
    EXPECT_NE(getSubjectAbbreviation(s.name), s.name) << s.name.toStdString();
    hasSoftwareDesigner |= s.name == QStringLiteral("中级 软件设计师");
    EXPECT_FALSE(pellbrook::test::waitFor(ChapterServiceSqlite(db).getChaptersBySubjectId(s.id)).empty());
    EXPECT_FALSE(pellbrook::test::waitFor(KnowledgePointServiceSqlite(db).getBySubjectId(s.id)).empty());
  }
  EXPECT_TRUE(hasSoftwareDesigner);
  int papersWithDuration = 0;
  for (const auto& p : pellbrook::test::waitFor(TestPaperServiceSqlite(db).getAll())) papersWithDuration += p.duration > 0;
  EXPECT_GE(papersWithDuration, 2);

  // Every row reads strictly; every choice question has options with its right keys.
  QuestionSelection all;
  // Unclassified questions have to be let in, since the unclassified tally must end above zero.
  all.classifiedOnly = false;
  all.types = {0, 1, 2};
  const auto questions = pellbrook::test::waitFor(QuestionServiceSqlite(db).getAllByFiltered(all));
  ASSERT_GE(questions.size(), 120u);
  int byType[3] = {0, 0, 0};
  int multi = 0, encoded = 0, unclassified = 0, enciphered = 0, plainAnalysis = 0;
  for (const auto& q : questions) {
    // This has to stop the test, because the type is the index into the three slots of byType.
    ASSERT_TRUE(q.type() >= 0 && q.type() <= 2);
    ++byType[q.type()];
    // Decoding is taken to leave plain text unchanged, so a difference marks encoded content.
    if (q.content() && decodeQuestionContent(*q.content()) != *q.content()) ++encoded;
    if (!q.chapterid() && !q.knowledgepointid()) ++unclassified;
    if (q.type() == 0) {
      const auto options = AnswerServiceSqlite::parseAnswers(q.content(), q.rightanswer().value_or(QString()), q.id());
      EXPECT_GE(options.size(), 2u) << q.id().toStdString();
      // The right answer holds one character per right key, so "AC" needs exactly two options
      // marked right.
      int right = 0;
      for (const auto& o : options) right += static_cast<int>(o.isright);
      EXPECT_EQ(right, q.rightanswer()->size()) << q.id().toStdString();
      multi += q.rightanswer()->size() > 1;
    }
    ASSERT_TRUE(q.parse());
    const QByteArray raw = QByteArray::fromBase64(q.parse()->toLatin1());
    // An analysis is either readable Chinese text or Base64 whose decoded length is a multiple of
    // 16 bytes.
    if (content_decoding::containsCjk(*q.parse())) {
      ++plainAnalysis;
    } else {
      EXPECT_EQ(raw.size() % 16, 0) << q.id().toStdString();
      ++enciphered;
    }
  }
  EXPECT_GT(byType[0], 0);
  EXPECT_GT(byType[1], 0);
  EXPECT_GT(byType[2], 0);
  EXPECT_GT(multi, 0);
  EXPECT_GT(encoded, 0);
  EXPECT_GT(unclassified, 0);
  EXPECT_GT(enciphered, 0);
  EXPECT_GT(plainAnalysis, 0);
}

}  // namespace
