#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "core/study_journey/journey_courses.h"
#include "data/areas/pdf_resources/pdf_resource_manifest.h"
#include "ui/navigation/route.h"

namespace pellbrook {

// The sign-in routes "/login", "/register", "/forgot-password", "/bind-phone".
std::vector<nav::Route> buildAuthRoutes();
// The page of one sign-in route; any other path throws std::invalid_argument.
nav::PageSpec buildDefaultAuthRoutePage(const QString& path);

namespace nav {

// Page names the route builders use beyond the pages of each area.
namespace pages {
inline const QString kHome = QStringLiteral("HomePage");
inline const QString kPractice = QStringLiteral("PracticePage");
// The attempts on one item; its `kind` argument says which: "chapter",
// "knowledgePoint" or "pastPaper".
inline const QString kAttemptList = QStringLiteral("AttemptListPage");
inline const QString kWebView = QStringLiteral("WebViewPage");
inline const QString kWebViewHorizontal = QStringLiteral("WebViewPageHorizontal");
inline const QString kMockExamRoute = QStringLiteral("MockExamRoute");
// An app bar with the title over a centred message ("缺少必要的参数").
inline const QString kMessage = QStringLiteral("RouteMessagePage");
// Only a centred text, no app bar ("课程不存在").
inline const QString kBareText = QStringLiteral("BareTextPage");
}  // namespace pages

// The hosted mock-exam page's legacy address, on a build that can host the
// exam page: https, no user information, the mock-exam host, port 443, path
// "/index.html" and a fragment "/login?...".
bool usesMockExamV2Route(const QString& url);
// The mock-exam route page for that address, else the full-window web page
// with its mock-exam close button on. Never fails.
PageSpec buildMockExamAwareHorizontalPage(const std::optional<QVariantMap>& headers, const QString& title,
                                          const QString& url);

// "/pdf-resources/preview": the preview arguments (title, url, format), or the
// defaults when absent; another kind of object throws RouteBuildError.
QVariantMap readPdfPreviewArgs(const QVariant& extra);

// Whether a daily result value reads as a completion record.
bool readsAsDailyCompletion(const QVariant& value);

// The built-in video catalogue, as far as the shell and the routes ask of it.
bool videoCourseExists(const QString& courseId);
bool videoCoursesExistFor(const QString& subjectName);
// The arguments of "StudyJourneyPage" for a course, opened at a knowledge
// point when its id is given.
QVariantMap studyJourneyPageArguments(const JourneyCourse& course, const QString& knowledgePointId = {},
                                      const QString& knowledgePointName = {});
// The course those arguments carry; none when they carry no course key.
std::optional<JourneyCourse> studyJourneyCourseOf(const QVariantMap& arguments);

// The category enum's name ("paper" … "fillBlank", "mindMap", "other") of a query text.
QString normalizePdfResourceCategory(const QString& text);
// The category a page argument names (one of the names above); none for any other text.
std::optional<PdfResourceCategory> pdfResourceCategoryNamed(const QString& name);

}  // namespace nav
}  // namespace pellbrook
