#include "ui/navigation/route_pages.h"

#include <QMetaType>
#include <QUrl>

#include "core/config/build_settings.h"
#include "core/json/json_variant.h"
#include "data/models/daily_practice_completion.h"
#include "data/models/pdf_resource_manifest.h"

namespace pellbrook::nav {

bool usesMockExamV2Route(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.scheme() != QLatin1String("https") || !u.userInfo().isEmpty()) return false;
  if (u.host() != QLatin1String(build::kMockExamHost) || u.port(443) != 443) return false;
  return u.path() == QLatin1String("/index.html") && u.fragment().startsWith(QLatin1String("/login?"));
}

PageSpec buildMockExamAwareHorizontalPage(const std::optional<QVariantMap>& headers, const QString& title,
                                          const QString& url) {
  QVariantMap args{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
  if (headers) args.insert(QStringLiteral("headers"), *headers);
  if (usesMockExamV2Route(url)) return PageSpec{pages::kMockExamRoute, args};
  args.insert(QStringLiteral("mockExamCloseButton"), true);
  return PageSpec{pages::kWebViewHorizontal, args};
}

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

bool readsAsDailyCompletion(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return false;
  try {
    DailyPracticeCompletion::fromMap(jsonFromVariant(value));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool videoCourseExists(const QString&) {
  // The built-in video catalogue arrives with the video courses; until then no
  // course id is known.
  return false;
}

bool videoCoursesExistFor(const QString&) { return false; }

const JourneyCourseInfo& softwareDesignerJourneyCourse() {
  static const JourneyCourseInfo course{"software", "软件设计师", "700c85921726418bbeadbe6c2db2763c",
                                        "b2ed38d519d9404db3f88ab8e58f1fa4"};
  return course;
}

const JourneyCourseInfo* journeyCourseFor(const QString& subjectId, const QString& subjectName) {
  // The study-journey registry; its other courses arrive with the learning
  // resources.
  const JourneyCourseInfo* courses[] = {&softwareDesignerJourneyCourse()};
  for (const JourneyCourseInfo* c : courses) {
    if (!subjectId.isEmpty()) {
      if (subjectId == QLatin1String(c->key) || subjectId == QLatin1String(c->contentId) ||
          subjectId == QLatin1String(c->subjectId)) {
        return c;
      }
    } else if (!subjectName.isEmpty() && subjectName.contains(QString::fromUtf8(c->name))) {
      return c;
    }
  }
  return nullptr;
}

bool journeyCourseExists(const QString& subjectId, const QString& subjectName) {
  return journeyCourseFor(subjectId, subjectName) != nullptr;
}

QVariantMap studyJourneyPageArguments(const JourneyCourseInfo& course, const QString& knowledgePointId,
                                      const QString& knowledgePointName) {
  QVariantMap args{{QStringLiteral("active"), true},
                   {QStringLiteral("courseKey"), QString::fromUtf8(course.key)},
                   {QStringLiteral("courseName"), QString::fromUtf8(course.name)},
                   {QStringLiteral("contentId"), QString::fromUtf8(course.contentId)},
                   {QStringLiteral("courseSubjectId"), QString::fromUtf8(course.subjectId)},
                   {QStringLiteral("version"), 0},
                   {QStringLiteral("checksum"), QString()}};
  if (!knowledgePointId.trimmed().isEmpty()) {
    args.insert(QStringLiteral("knowledgePointId"), knowledgePointId.trimmed());
    args.insert(QStringLiteral("knowledgePointName"), knowledgePointName.trimmed());
  }
  return args;
}

namespace {
// Indexed by the category's value.
constexpr const char* kPdfResourceCategoryNames[] = {"paper",     "chapter", "knowledge", "sprint",
                                                     "fillBlank", "mindMap", "other"};
}  // namespace

QString normalizePdfResourceCategory(const QString& text) {
  return QString::fromLatin1(kPdfResourceCategoryNames[static_cast<int>(pellbrook::normalizePdfResourceCategory(text))]);
}

std::optional<PdfResourceCategory> pdfResourceCategoryNamed(const QString& name) {
  for (PdfResourceCategory category : kPdfResourceCategories) {
    if (name == QLatin1String(kPdfResourceCategoryNames[static_cast<int>(category)])) return category;
  }
  return std::nullopt;
}

}  // namespace pellbrook::nav
