/*
 * Turns typed C++ arguments into the string-keyed maps that travel with a navigation, then hands
 * them to the router. The practice functions get their three common keys from practiceExtra() and
 * differ in the keys they add and in whether they call push() or go(). The group review and the
 * preview name their page directly through pushPage() instead of a location. With a null router
 * each of them does nothing.
 */
#include "ui/navigation/question_collection_routes.h"

#include <QVariantList>
#include <QVariantMap>

#include "ui/navigation/app_router.h"

namespace pellbrook {

namespace {

// Order and duplicates are kept. The result is a QVariantList of strings, one of the two list
// forms ExtraReader::textList() accepts.
QVariantList idList(const QStringList& questionIds) {
  QVariantList ids;
  for (const QString& id : questionIds) ids << id;
  return ids;
}

QVariantMap practiceExtra(const QStringList& questionIds, const QString& title, const QString& subjectId) {
  return {{QStringLiteral("questionIds"), idList(questionIds)},
          {QStringLiteral("title"), title},
          {QStringLiteral("subjectId"), subjectId}};
}

}  // namespace

void pushPracticeSession(AppRouter* router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId, std::optional<bool> removeOnRight,
                         std::optional<int> startIndex) {
  if (!router) return;
  QVariantMap extra = practiceExtra(questionIds, title, subjectId);
  // The test is whether a value was given, not what it is: a given false is still inserted, while
  // an unset one leaves the key out altogether.
  if (removeOnRight) extra.insert(QStringLiteral("removeOnRight"), *removeOnRight);
  // An index of 0 counts as given, so starting at the first question still sends the key.
  if (startIndex) extra.insert(QStringLiteral("initialIndex"), *startIndex);
  router->push(QStringLiteral("/practice_session"), extra);
}

void pushReviewSession(AppRouter* router, const QStringList& questionIds, const QString& subjectId,
                       bool removeMastered) {
  if (!router) return;
  QVariantMap extra = practiceExtra(questionIds, QStringLiteral("今日复习"), subjectId);
  // This key tells a review from a plain practice, since both go to the same location.
  extra.insert(QStringLiteral("spacedReview"), true);
  extra.insert(QStringLiteral("removeOnRight"), removeMastered);
  router->push(QStringLiteral("/practice_session"), extra);
}

void goToPracticeSession(AppRouter* router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId) {
  if (!router) return;
  router->go(QStringLiteral("/practice_session"), practiceExtra(questionIds, title, subjectId));
}

void pushQuestionGroupReview(AppRouter* router, const QString& title, const QStringList& questionIds,
                             const QString& description, const QString& practiceTitle) {
  if (!router) return;
  router->pushPage(QStringLiteral("QuestionGroupReviewPage"),
                   {{QStringLiteral("title"), title},
                    {QStringLiteral("questionIds"), idList(questionIds)},
                    {QStringLiteral("description"), description},
                    {QStringLiteral("practiceTitle"), practiceTitle}});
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
