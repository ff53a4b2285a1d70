/*
 * Turns the page names that the router puts into its entries into URLs of QML files in the
 * application's resources. One fixed table holds the known names; pageUrl() looks a name up there
 * and passes the path through moduleFile(), which adds the resource prefix. A name without a row
 * is not an error: it leads to the placeholder page, for which placeholderTitle() picks a heading.
 * Nothing here changes after the table is first built, so the calls can come in any order.
 */
#include "ui/navigation/page_registry.h"

#include <QHash>

#include "utils/friendly_error.h"

namespace pellbrook {
namespace {
// The one list of pages that have a QML file; isBuilt() and pageUrl() both read it, so a new row
// changes both answers together. The keys must equal the page names used in PageSpec letter for
// letter, since the lookup is case-sensitive. NotFoundPage and PageBuildErrorPage must match the
// constants in AppRouter, or its fallback pages would themselves end up as placeholders. The
// shell's name has no row, so isBuilt() is false for it.
const QHash<QString, QString>& pageFiles() {
  // Built on the first call and kept until the program ends, so the returned reference stays good
  // and later calls only look up. Paths are written out because they do not follow from the names:
  // DraftsPage lies under notes, and PageBuildErrorPage uses a file called PageBuildErrorView. If
  // a key is entered twice, the later row wins without a warning.
  static const QHash<QString, QString> files{
      {QStringLiteral("NotFoundPage"), QStringLiteral("ui/navigation/NotFoundPage.qml")},
      {QStringLiteral("PageBuildErrorPage"), QStringLiteral("ui/widgets/common/PageBuildErrorView.qml")},
      {QStringLiteral("RouteMessagePage"), QStringLiteral("ui/navigation/RouteMessagePage.qml")},
      {QStringLiteral("BareTextPage"), QStringLiteral("ui/navigation/BareTextPage.qml")},
      {QStringLiteral("HomePage"), QStringLiteral("ui/pages/home/HomePage.qml")},
      {QStringLiteral("ExamAttemptReviewPage"), QStringLiteral("ui/pages/question_preview/ExamAttemptReviewPage.qml")},
      {QStringLiteral("SingleQuestionPreviewPage"),
       QStringLiteral("ui/pages/question_preview/SingleQuestionPreviewPage.qml")},
      {QStringLiteral("QuestionGroupReviewPage"), QStringLiteral("ui/pages/question_preview/QuestionGroupReviewPage.qml")},
      {QStringLiteral("QuestionUpdatePage"), QStringLiteral("ui/pages/question_update/QuestionUpdatePage.qml")},
      {QStringLiteral("ChapterListPage"), QStringLiteral("ui/pages/chapter_list/ChapterListPage.qml")},
      {QStringLiteral("AttemptListPage"), QStringLiteral("ui/pages/attempt_list/AttemptListPage.qml")},
      {QStringLiteral("KnowledgePointEntryPage"),
       QStringLiteral("ui/pages/knowledge_point_practice/KnowledgePointEntryPage.qml")},
      {QStringLiteral("KnowledgePointPracticePage"),
       QStringLiteral("ui/pages/knowledge_point_practice/KnowledgePointPracticePage.qml")},
      {QStringLiteral("KnowledgePointTreePage"),
       QStringLiteral("ui/pages/knowledge_point_practice/KnowledgePointTreePage.qml")},
      {QStringLiteral("PastPapersPage"), QStringLiteral("ui/pages/past_papers/PastPapersPage.qml")},
      {QStringLiteral("PracticeResultsPage"), QStringLiteral("ui/pages/practice_results/PracticeResultsPage.qml")},
      {QStringLiteral("PracticePage"), QStringLiteral("ui/pages/practice/PracticePage.qml")},
      {QStringLiteral("WebViewPage"), QStringLiteral("ui/pages/webview/WebViewPage.qml")},
      {QStringLiteral("WebViewPageHorizontal"), QStringLiteral("ui/pages/webview/WebViewPageHorizontal.qml")},
      {QStringLiteral("LoginPage"), QStringLiteral("ui/pages/auth/LoginPage.qml")},
      {QStringLiteral("RegisterPage"), QStringLiteral("ui/pages/auth/RegisterPage.qml")},
      {QStringLiteral("ForgotPasswordPage"), QStringLiteral("ui/pages/auth/ForgotPasswordPage.qml")},
      {QStringLiteral("BindPhonePage"), QStringLiteral("ui/pages/auth/BindPhonePage.qml")},
      {QStringLiteral("ChangePhonePage"), QStringLiteral("ui/pages/auth/ChangePhonePage.qml")},
      {QStringLiteral("ChangePasswordPage"), QStringLiteral("ui/pages/settings/ChangePasswordPage.qml")},
      {QStringLiteral("EditProfilePage"), QStringLiteral("ui/pages/profile/EditProfilePage.qml")},
      {QStringLiteral("AccountDeletionPage"), QStringLiteral("ui/pages/profile/AccountDeletionPage.qml")},
      {QStringLiteral("ProfilePage"), QStringLiteral("ui/pages/profile/ProfilePage.qml")},
      {QStringLiteral("SettingsPage"), QStringLiteral("ui/pages/settings/SettingsPage.qml")},
      {QStringLiteral("AboutPage"), QStringLiteral("ui/pages/about/AboutPage.qml")},
      {QStringLiteral("OpenSourceLibrariesPage"), QStringLiteral("ui/pages/about/OpenSourceLibrariesPage.qml")},
      {QStringLiteral("AboutUsPage"), QStringLiteral("ui/pages/about/AboutUsPage.qml")},
      {QStringLiteral("WrongAnswersPage"), QStringLiteral("ui/pages/wrong_answers/WrongAnswersPage.qml")},
      {QStringLiteral("WrongAnswerGroupDetailPage"),
       QStringLiteral("ui/pages/wrong_answers/WrongAnswerGroupDetailPage.qml")},
      {QStringLiteral("FavoritesPage"), QStringLiteral("ui/pages/favorites/FavoritesPage.qml")},
      {QStringLiteral("DraftsPage"), QStringLiteral("ui/pages/notes/DraftsPage.qml")},
      {QStringLiteral("NotesPage"), QStringLiteral("ui/pages/notes/NotesPage.qml")},
      {QStringLiteral("AllNotesPage"), QStringLiteral("ui/pages/notes/AllNotesPage.qml")},
      {QStringLiteral("SearchPage"), QStringLiteral("ui/pages/search/SearchPage.qml")},
      {QStringLiteral("PracticeHistoryPage"), QStringLiteral("ui/pages/practice_history/PracticeHistoryPage.qml")},
      {QStringLiteral("AiPracticeFilterPage"), QStringLiteral("ui/pages/ai_practice/AiPracticeFilterPage.qml")},
      {QStringLiteral("MockExamPage"), QStringLiteral("ui/pages/mock_exam/MockExamPage.qml")},
      {QStringLiteral("MockExamPracticePage"), QStringLiteral("ui/pages/mock_exam/MockExamPracticePage.qml")},
      {QStringLiteral("MockExamResultPage"), QStringLiteral("ui/pages/mock_exam/MockExamResultPage.qml")},
      {QStringLiteral("MockExamInterfacePage"), QStringLiteral("ui/pages/mock_exam/MockExamInterfacePage.qml")},
      {QStringLiteral("FeatureRequestListPage"),
       QStringLiteral("ui/pages/feature_requests/FeatureRequestListPage.qml")},
      {QStringLiteral("FeatureRequestDetailPage"),
       QStringLiteral("ui/pages/feature_requests/FeatureRequestDetailPage.qml")},
      {QStringLiteral("CreateFeatureRequestPage"),
       QStringLiteral("ui/pages/feature_requests/CreateFeatureRequestPage.qml")},
      {QStringLiteral("SrsDashboardPage"), QStringLiteral("ui/pages/srs/SrsDashboardPage.qml")},
      {QStringLiteral("SrsStudyPage"), QStringLiteral("ui/pages/srs/SrsStudyPage.qml")},
      {QStringLiteral("SrsCompletionPage"), QStringLiteral("ui/pages/srs/SrsCompletionPage.qml")},
      {QStringLiteral("GoldHistoryPage"), QStringLiteral("ui/pages/gold_history/GoldHistoryPage.qml")},
      {QStringLiteral("MockExamWebView"), QStringLiteral("ui/pages/mock_exam_v2/MockExamWebView.qml")},
      {QStringLiteral("MockExamRoute"), QStringLiteral("ui/pages/mock_exam_v2/MockExamRoute.qml")},
      {QStringLiteral("PdfResourceCenterPage"), QStringLiteral("ui/pages/pdf_resources/PdfResourceCenterPage.qml")},
      {QStringLiteral("PdfDownloadPage"), QStringLiteral("ui/pages/pdf_resources/PdfDownloadPage.qml")},
      {QStringLiteral("ResourceMarketPage"), QStringLiteral("ui/pages/resource_market/ResourceMarketPage.qml")},
      {QStringLiteral("ResourceUploadPage"), QStringLiteral("ui/pages/resource_market/ResourceUploadPage.qml")},
      {QStringLiteral("DailyPracticePage"), QStringLiteral("ui/pages/daily_practice/DailyPracticePage.qml")},
      {QStringLiteral("DailyPracticeResultPage"), QStringLiteral("ui/pages/daily_practice/DailyPracticeResultPage.qml")},
      {QStringLiteral("RankingPage"), QStringLiteral("ui/pages/daily_practice/RankingPage.qml")},
      {QStringLiteral("PdfResourcePreviewPage"), QStringLiteral("ui/pages/pdf_preview/PdfResourcePreviewPage.qml")},
      {QStringLiteral("VideoCenterPage"), QStringLiteral("ui/pages/videos/VideoCenterPage.qml")},
      {QStringLiteral("VideoCoursePage"), QStringLiteral("ui/pages/videos/VideoCoursePage.qml")},
      {QStringLiteral("TencentVideoPlayerPage"), QStringLiteral("ui/pages/videos/TencentVideoPlayerPage.qml")},
      {QStringLiteral("CheatsPage"), QStringLiteral("ui/pages/cheats/CheatsPage.qml")},
      {QStringLiteral("CheatsDetailPage"), QStringLiteral("ui/pages/cheats/CheatsDetailPage.qml")},
      {QStringLiteral("MessageListPage"), QStringLiteral("ui/pages/message/MessageListPage.qml")},
      {QStringLiteral("MustStudyDashboardPage"), QStringLiteral("ui/pages/must_study/MustStudyDashboardPage.qml")},
      {QStringLiteral("MustStudySessionPage"), QStringLiteral("ui/pages/must_study/MustStudySessionPage.qml")},
      {QStringLiteral("HelpPage"), QStringLiteral("ui/pages/help/HelpPage.qml")},
      {QStringLiteral("InvitationPage"), QStringLiteral("ui/pages/profile/InvitationPage.qml")},
      {QStringLiteral("StudyJourneyPage"), QStringLiteral("ui/pages/study_journey/StudyJourneyPage.qml")},
      {QStringLiteral("SubjectCourseTabPage"),
       QStringLiteral("ui/pages/study_journey/SubjectCourseTabPage.qml")},
  };
  return files;
}

}  // namespace

// Chooses the heading for a page that has no file yet. A title passed in the page's arguments is
// used if it passes the checks below; in all other cases the fixed text is returned, so the
// heading is never missing.
QString PageRegistry::placeholderTitle(const QString& page, const QVariantMap& arguments) {
  const QVariant given = arguments.value(QStringLiteral("title"));
  // The type is checked first because toString() would also turn a number into text: a title of 5
  // is refused here instead of being shown as "5". A missing title gives an invalid QVariant,
  // which fails the same check. The text is trimmed before isBusinessMessage() judges it, so
  // spaces around it do not affect the verdict.
  if (given.typeId() == QMetaType::QString && isBusinessMessage(given.toString().trimmed())) {
    // Returns the same trimmed text that was judged, not the raw argument.
    return given.toString().trimmed();
  }
  // Says "coming soon", and covers a missing title, one of another type and one that
  // isBusinessMessage() turns down.
  return QStringLiteral("即将上线");
}

// Tells only whether the table has a row for the name. It does not look into the resources, so a
// row with a mistyped path still counts as built and shows up only when the page is loaded.
bool PageRegistry::isBuilt(const QString& page) { return pageFiles().contains(page); }

// Gives a URL for whatever name comes in. HomePage leads to its own file, while an unknown or
// empty name gets the placeholder's path as the default of the lookup. A caller that has to tell
// the two apart must ask isBuilt().
QUrl PageRegistry::pageUrl(const QString& page) const {
  return moduleFile(pageFiles().value(page, QStringLiteral("ui/navigation/PlaceholderPage.qml")));
}

// Expects a path relative to the module's root with no leading slash, as in the table, because the
// prefix already ends in one. The prefix has to agree with the resource path under which the QML
// module is built; if one changes without the other, no page is found, the placeholder included.
QUrl PageRegistry::moduleFile(const QString& path) { return QUrl(QStringLiteral("qrc:/Pellbrook/") + path); }

}  // namespace pellbrook
