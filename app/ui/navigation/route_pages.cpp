/*
 * Prepares page names and argument maps for the route builders, and reads such maps back.
 * Addresses are sorted between the mock-exam page and the web page, preview arguments are checked,
 * and a study course is packed into arguments that studyJourneyCourseOf() can unpack. Other
 * functions answer whether a record or a video course exists or is readable, and translate PDF
 * categories to and from their names. Nothing here keeps state between calls.
 */
#include "ui/navigation/route_pages.h"

#include <QMetaType>
#include <QUrl>

#include "core/config/build_settings.h"
#include "core/json/json_variant.h"
#include "data/areas/mock_exam/mock_exam_launcher.h"
#include "data/areas/daily_practice/daily_practice_completion.h"
#include "data/areas/pdf_resources/pdf_resource_manifest.h"
#include "data/areas/videos/video_course_catalog.h"

namespace pellbrook::nav {

bool usesMockExamV2Route(const QString& url) {
  if (!supportsMockExamV2Host()) return false;
  const QUrl u(url, QUrl::StrictMode);
  // Strict parsing makes a malformed address invalid instead of repairing it.
  if (!u.isValid() || u.scheme() != QLatin1String("https") || !u.userInfo().isEmpty()) return false;
  // port(443) returns 443 when the address names no port, so both a missing port and an explicit
  // 443 pass, while 8443 does not.
  if (u.host() != QLatin1String(build::kMockExamHost) || u.port(443) != 443) return false;
  // The "?" after "/login" lies behind the "#", so it belongs to the fragment and not to the URL's
  // query: "/index.html#/login?x=1" matches, "/index.html?x=1#/login" does not.
  return u.path() == QLatin1String("/index.html") && u.fragment().startsWith(QLatin1String("/login?"));
}

PageSpec buildMockExamAwareHorizontalPage(const std::optional<QVariantMap>& headers, const QString& title,
                                          const QString& url) {
  QVariantMap args{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
  if (headers) args.insert(QStringLiteral("headers"), *headers);
  if (usesMockExamV2Route(url)) return PageSpec{pages::kMockExamRoute, args};
  // Set only after the mock-exam return above, so that page's arguments never carry this key.
  args.insert(QStringLiteral("mockExamCloseButton"), true);
  return PageSpec{pages::kWebViewHorizontal, args};
}

// Given arguments are all or nothing: the three keys must be present as texts, though they may be
// empty, and further keys are dropped. The defaults serve only an absent `extra`; they never fill
// a gap in a given map.
QVariantMap readPdfPreviewArgs(const QVariant& extra) {
  QVariantMap args{{QStringLiteral("title"), QStringLiteral("资料预览")},
                   {QStringLiteral("url"), QString()},
                   {QStringLiteral("format"), QStringLiteral("other")}};
  if (!extra.isValid() || extra.isNull()) return args;
  if (extra.typeId() != QMetaType::QVariantMap) throw RouteBuildError("preview arguments expected");
  const QVariantMap given = extra.toMap();
  for (const char* key : {"title", "url", "format"}) {
    const QString k = QString::fromLatin1(key);
    if (!given.contains(k)) throw RouteBuildError("preview arguments expected");
    if (given.value(k).typeId() != QMetaType::QString) throw RouteBuildError("preview arguments expected");
    args.insert(k, given.value(k));
  }
  return args;
}

// Decides by trial: the value is parsed as a record, the record is thrown away, and a
// std::exception on the way means false.
bool readsAsDailyCompletion(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return false;
  try {
    DailyPracticeCompletion::fromMap(jsonFromVariant(value));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool videoCourseExists(const QString& courseId) { return VideoCourseCatalog::byId(courseId).has_value(); }

bool videoCoursesExistFor(const QString& subjectName) { return !VideoCourseCatalog::forSubject(subjectName).empty(); }

// The keys written here are the ones studyJourneyCourseOf() reads, so a renamed key must change in
// both. Some differ from the field names, such as "checksum" for contentChecksum.
QVariantMap studyJourneyPageArguments(const JourneyCourse& course, const QString& knowledgePointId,
                                      const QString& knowledgePointName) {
  QVariantMap args{{QStringLiteral("active"), true},
                   {QStringLiteral("courseKey"), course.key},
                   {QStringLiteral("courseName"), course.name},
                   {QStringLiteral("contentId"), course.contentId},
                   {QStringLiteral("courseSubjectId"), course.subjectId},
                   {QStringLiteral("version"), course.version},
                   {QStringLiteral("checksum"), course.contentChecksum}};
  // A blank id leaves out both keys, so a name without an id is dropped.
  if (!knowledgePointId.trimmed().isEmpty()) {
    args.insert(QStringLiteral("knowledgePointId"), knowledgePointId.trimmed());
    args.insert(QStringLiteral("knowledgePointName"), knowledgePointName.trimmed());
  }
  return args;
}

// Only the course key is required. Another missing value reads as empty text, or as 0 for the
// version.
std::optional<JourneyCourse> studyJourneyCourseOf(const QVariantMap& arguments) {
  const QString key = arguments.value(QStringLiteral("courseKey")).toString();
  if (key.isEmpty()) return std::nullopt;
  return JourneyCourse{key,
                       arguments.value(QStringLiteral("courseName")).toString(),
                       arguments.value(QStringLiteral("contentId")).toString(),
                       arguments.value(QStringLiteral("courseSubjectId")).toString(),
                       arguments.value(QStringLiteral("version")).toInt(),
                       arguments.value(QStringLiteral("checksum")).toString()};
}

namespace {
// Indexed by the category's value.
constexpr const char* kPdfResourceCategoryNames[] = {"paper",     "chapter", "knowledge", "sprint",
                                                     "fillBlank", "mindMap", "other"};
}  // namespace

QString normalizePdfResourceCategory(const QString& text) {
  // The pellbrook:: qualifier is needed, as the bare name would find this function, which returns
  // a name and not a category. The enum value is the array index, so the names must follow the
  // enum's order and cover its values.
  return QString::fromLatin1(kPdfResourceCategoryNames[static_cast<int>(pellbrook::normalizePdfResourceCategory(text))]);
}

// The comparison is exact and case-sensitive: "fillBlank" is found, "fillblank" gives none.
std::optional<PdfResourceCategory> pdfResourceCategoryNamed(const QString& name) {
  for (PdfResourceCategory category : kPdfResourceCategories) {
    if (name == QLatin1String(kPdfResourceCategoryNames[static_cast<int>(category)])) return category;
  }
  return std::nullopt;
}

}  // namespace pellbrook::nav
