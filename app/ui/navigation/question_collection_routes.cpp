#include "ui/navigation/question_collection_routes.h"

#include <QVariantList>
#include <QVariantMap>

#include "ui/navigation/app_router.h"

namespace pellbrook {

void pushPracticeSession(AppRouter* router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId, std::optional<bool> removeOnRight) {
  if (!router) return;
  QVariantList ids;
  for (const QString& id : questionIds) ids << id;
  QVariantMap extra{{QStringLiteral("questionIds"), ids},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("subjectId"), subjectId}};
  if (removeOnRight) extra.insert(QStringLiteral("removeOnRight"), *removeOnRight);
  router->push(QStringLiteral("/practice_session"), extra);
}

void pushQuestionPreview(AppRouter* router, const QString& questionId, const QString& title,
                         const QString& practiceTitle) {
  if (!router) return;
  router->pushPage(QStringLiteral("SingleQuestionPreviewPage"),
                   {{QStringLiteral("questionId"), questionId},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("practiceTitle"), practiceTitle},
                    {QStringLiteral("actionLabel"), QStringLiteral("练这道题")}});
}

}  // namespace pellbrook
