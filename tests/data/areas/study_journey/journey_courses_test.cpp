/*
 * Checks the fixed list of study courses, the ways of finding one, and the web addresses built
 * from it. A course can be looked up by an identifier or, for a subject that has no id, by the
 * subject's name. The result then supplies the entry page or the page of a single knowledge point.
 * The expected lists are written out in full, so adding, reordering or re-versioning a course
 * means changing them here too.
 */
#include "data/areas/study_journey/journey_courses.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace pellbrook {
namespace {

const QString kBase = QStringLiteral("https://files.pellbrook.example.com/web-unified/study-journey/index.html");

TEST(JourneyCoursesTest, TheRegistryHoldsFiveCoursesInOrderWithTheirVersionsAndChecksums) {
  const std::vector<JourneyCourse>& courses = journeyCourses();
  QStringList keys;
  QList<int> versions;
  // Anchored at both ends, so a checksum must be exactly 64 lower-case hex digits; a longer text
  // that merely contains such a run does not match.
  const QRegularExpression checksum(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
  for (const JourneyCourse& course : courses) {
    keys << course.key;
    versions << course.version;
    EXPECT_TRUE(checksum.match(course.contentChecksum).hasMatch()) << course.key.toStdString();
  }
  EXPECT_EQ(keys, (QStringList{"software", "advanced", "intermediate", "network", "informationProcessor"}));
  // Matched to the keys by position: 7 belongs to "software" and 2 to each of the others.
  EXPECT_EQ(versions, (QList<int>{7, 2, 2, 2, 2}));
}

TEST(JourneyCoursesTest, TheRouteCourseIsTheSoftwareCourseAtVersionZeroWithoutChecksum) {
  const JourneyCourse& route = studyJourneyRouteCourse();
  const JourneyCourse& software = journeyCourses().front();
  EXPECT_EQ(route.key, software.key);
  EXPECT_EQ(route.name, software.name);
  EXPECT_EQ(route.contentId, software.contentId);
  EXPECT_EQ(route.subjectId, software.subjectId);
  // Version 0 with no checksum is what sets this course apart from the listed one, as the four
  // fields above are equal.
  EXPECT_EQ(route.version, 0);
  EXPECT_TRUE(route.contentChecksum.isEmpty());
}

TEST(JourneyCoursesTest, ASubjectIdIsOnlyLookedUpAndANameOnlyMatchesWithoutId) {
  struct Case {
    const char* id;
    const char* name;
    const char* key;  // "" for none
  };
  // Ids are compared exactly, so a capital letter or a leading space is enough to miss. Where id
  // and name point to different courses, the id decides.
  const Case cases[] = {
      {"", "中级 系统集成项目管理工程师", "intermediate"},
      {"", "中级 软件设计师", "software"},
      {"", "高级 信息系统项目管理师", "advanced"},
      {"", "初级 信息处理技术员", "informationProcessor"},
      {"", "中级 网络工程师", "network"},
      {"", "初级 程序员", ""},
      {"", "", ""},
      // A non-empty id never falls back to the name.
      {"0000000000000000000000000000000a", "中级 软件设计师", ""},
      {"software", "初级 程序员", "software"},
      {"700c85921726418bbeadbe6c2db2763c", "", "software"},
      {"b2ed38d519d9404db3f88ab8e58f1fa4", "", "software"},
      {"6c237c1690ba49f89e978885b6da7b17", "中级 软件设计师", "network"},
      {"Software", "", ""},
      {" software", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.name);
    const JourneyCourse* course = journeyCourseForSubject(QString::fromUtf8(c.id), QString::fromUtf8(c.name));
    // Not found is a null pointer, turned into an empty key here so that it can be compared with
    // the rows that expect none.
    EXPECT_EQ(course ? course->key : QString(), QString::fromUtf8(c.key));
  }
  for (const char* text : {"software", "700c85921726418bbeadbe6c2db2763c", "b2ed38d519d9404db3f88ab8e58f1fa4"}) {
    // An assertion, because the next line dereferences the result.
    ASSERT_NE(findJourneyCourse(QString::fromLatin1(text)), nullptr) << text;
    EXPECT_EQ(findJourneyCourse(QString::fromLatin1(text))->key, QStringLiteral("software"));
  }
  // This lookup takes identifiers only; names are left to journeyCourseForSubject.
  EXPECT_EQ(findJourneyCourse(QStringLiteral("软件设计师")), nullptr);
}

TEST(JourneyCoursesTest, EntriesCarryTheCourseKeyExceptSoftwareAndFormEncodeAKnowledgePoint) {
  struct Case {
    const char* key;
    QString entry;
  };
  const Case cases[] = {
      {"software", kBase},
      {"network", kBase + "?course=network"},
      {"informationProcessor", kBase + "?course=informationProcessor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(findJourneyCourse(QString::fromLatin1(c.key))->entry(), c.entry);
  }
  const JourneyCourse& network = *findJourneyCourse(QStringLiteral("network"));
  // Form encoding writes a space as "+" and "&" as %26, so "kp 1&2" becomes "kp+1%262".
  EXPECT_EQ(network.knowledgePointEntry(QStringLiteral("kp 1&2"), QStringLiteral("路由 协议")),
            kBase + "?entry=20260917&course=network&knowledgePointId=kp+1%262&knowledgePointName="
                    "%E8%B7%AF%E7%94%B1+%E5%8D%8F%E8%AE%AE");
  // The software course's knowledge-point entry names its course too.
  const QUrl software(findJourneyCourse(QStringLiteral("software"))->knowledgePointEntry(QStringLiteral("k"), QStringLiteral("a+b=c")));
  const QUrlQuery query(software);
  QStringList keys;
  for (const auto& item : query.queryItems()) keys << item.first;
  EXPECT_EQ(keys, (QStringList{"entry", "course", "knowledgePointId", "knowledgePointName"}));
  // A plus sign in the name itself must become %2B, since a bare "+" would be read back as a
  // space. The value is fetched still encoded to make that visible.
  EXPECT_EQ(query.queryItemValue("knowledgePointName", QUrl::FullyEncoded), QStringLiteral("a%2Bb%3Dc"));
}

}  // namespace
}  // namespace pellbrook
