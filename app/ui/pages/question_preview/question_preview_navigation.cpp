/*
 * Gathers the two ways out of the question previews, so that the pages share one set of argument
 * names. Both only pack their arguments into a map and hand it to the router; neither checks for
 * empty ids or lists, which is left to the callers.
 */
#include "ui/pages/question_preview/question_preview_navigation.h"

#include <QVariantMap>

#include "ui/navigation/app_router.h"

namespace pellbrook {

void openPracticeSession(AppRouter& router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId) {
  // The keys are plain strings, so the compiler does not notice one that no longer matches its
  // reader.
  router.push(QStringLiteral("/practice_session"), QVariantMap{{QStringLiteral("questionIds"), questionIds},
                                                               {QStringLiteral("title"), title},
                                                               {QStringLiteral("subjectId"), subjectId}});
}

void openSingleQuestionPreview(AppRouter& router, const QString& questionId, const QString& title,
                               const QString& practiceTitle) {
  // Opened by page name, unlike the practice session, which goes by a route path.
  router.pushPage(QStringLiteral("SingleQuestionPreviewPage"),
                  QVariantMap{{QStringLiteral("questionId"), questionId},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("practiceTitle"), practiceTitle},
                              {QStringLiteral("actionLabel"), QStringLiteral("练这道题")}});
}

}  // namespace pellbrook
