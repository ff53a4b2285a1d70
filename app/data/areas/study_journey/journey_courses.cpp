/*
 * Keeps a fixed table of courses, finds an entry by id or by subject title, and builds the https
 * addresses that open one. The lookups scan the same function-local table in order and return
 * pointers into it; it is const, so callers may keep those pointers without owning anything. The
 * route's own course is a separate object copied from the software entry. Both kinds of course
 * address grow from one base address, and the values put into a query are form-encoded first.
 */
#include "data/areas/study_journey/journey_courses.h"

#include <QUrl>

#include "core/config/build_settings.h"

namespace pellbrook {

namespace {

// The content checksums are course data the course content fixes; these are
// stand-ins of the right shape until it does, so that the public-course
// bootstrap has something to hand the page.
const JourneyCourse kSoftware{QStringLiteral("software"), QStringLiteral("软件设计师"),
                              QStringLiteral("700c85921726418bbeadbe6c2db2763c"),
                              QStringLiteral("b2ed38d519d9404db3f88ab8e58f1fa4"), 7,
                              QStringLiteral("eb307552a34c7f1417beddf79b9a645ecb8e8e51701e2d99bded579f5f189629")};

// application/x-www-form-urlencoded: UTF-8, unreserved characters as they
// are, a blank as "+", everything else percent-encoded.
QString formEncoded(const QString& value) {
  // A "+" in the value is already "%2B" here, and a typed "%20" is "%2520", so the replacement
  // touches real blanks only: "a b+c" becomes "a+b%2Bc".
  return QString::fromLatin1(QUrl::toPercentEncoding(value).replace("%20", "+"));
}

}  // namespace

const std::vector<JourneyCourse>& journeyCourses() {
  static const std::vector<JourneyCourse> courses{
      kSoftware,
      {QStringLiteral("advanced"), QStringLiteral("信息系统项目管理师"), QStringLiteral("55971678f3a6404ba6179b89692829f2"),
       QStringLiteral("55971678f3a6404ba6179b89692829f2"), 2,
       QStringLiteral("8fc7d9d049bf91e55c8b1d0e030a83be9ed303ba69794b1dd4ed8efd5d4a7fec")},
      {QStringLiteral("intermediate"), QStringLiteral("系统集成项目管理工程师"),
       QStringLiteral("11743810783b404e93394ac3513e1a89"), QStringLiteral("11743810783b404e93394ac3513e1a89"), 2,
       QStringLiteral("41622d07c33f2df5d884864edd8ffd207891c93ef27c1ea1c05552040d0fcb94")},
      {QStringLiteral("network"), QStringLiteral("网络工程师"), QStringLiteral("6c237c1690ba49f89e978885b6da7b17"),
       QStringLiteral("6c237c1690ba49f89e978885b6da7b17"), 2,
       QStringLiteral("53da0c2f55a2fd6dc7ba82a85b457f912ee812e922b75af928a0732cf4d28b27")},
      {QStringLiteral("informationProcessor"), QStringLiteral("信息处理技术员"),
       QStringLiteral("e117b6b0cd7f4be9987f165fc7d2eda2"), QStringLiteral("e117b6b0cd7f4be9987f165fc7d2eda2"), 2,
       QStringLiteral("d036a121882a878151014558c66f6b95f81ef4fd64cd8052b37f4f1d20b12dba")},
  };
  return courses;
}

const JourneyCourse& studyJourneyRouteCourse() {
  // With version 0 and no checksum this course fails the test in JourneyHost::handleRequest, so it
  // never gets the public bootstrap.
  static const JourneyCourse course{kSoftware.key, kSoftware.name, kSoftware.contentId, kSoftware.subjectId, 0, {}};
  return course;
}

const JourneyCourse* findJourneyCourse(const QString& text) {
  for (const JourneyCourse& course : journeyCourses()) {
    // The match is exact and case-sensitive. The software entry has two different ids, and either
    // one finds it.
    if (text == course.key || text == course.contentId || text == course.subjectId) return &course;
  }
  return nullptr;
}

const JourneyCourse* journeyCourseForSubject(const QString& subjectId, const QString& subjectName) {
  // The result is final even when null: an unknown id is not rescued by a name that would have
  // matched.
  if (!subjectId.isEmpty()) return findJourneyCourse(subjectId);
  for (const JourneyCourse& course : journeyCourses()) {
    if (subjectName.contains(course.name)) return &course;
  }
  return nullptr;
}

QString studyJourneyBaseAddress() {
  return QStringLiteral("https://") + QString::fromUtf8(build::kFileServerHost) +
         QStringLiteral("/web-unified/study-journey/index.html");
}

QString JourneyCourse::entry() const {
  if (key == QLatin1String("software")) return studyJourneyBaseAddress();
  return studyJourneyBaseAddress() + QStringLiteral("?course=") + formEncoded(key);
}

QString JourneyCourse::knowledgePointEntry(const QString& knowledgePointId, const QString& knowledgePointName) const {
  // Unlike entry(), this names the course even for "software".
  return studyJourneyBaseAddress() + QStringLiteral("?entry=20260917&course=") + formEncoded(key) +
         QStringLiteral("&knowledgePointId=") + formEncoded(knowledgePointId) + QStringLiteral("&knowledgePointName=") +
         formEncoded(knowledgePointName);
}

}  // namespace pellbrook
