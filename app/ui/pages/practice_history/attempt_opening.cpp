/*
 * Turns a saved attempt into the place where it is continued: a route with the attempt's id in its
 * query, or a page with a map of arguments. The rules are tried from top to bottom and the first
 * match returns. Nothing here navigates or checks the attempt; the caller does both.
 */
#include "ui/pages/practice_history/attempt_opening.h"

#include "ui/navigation/uri_component.h"

namespace pellbrook {
namespace {

// byRoute keeps its default of true; without an extra the variant stays invalid.
AttemptOpening route(QString location, QVariant extra = {}) {
  AttemptOpening o;
  o.location = std::move(location);
  o.extra = std::move(extra);
  return o;
}

}  // namespace

AttemptOpening openingFor(const PracticeAttempt& a) {
  const QString& id = a.id;
  if (a.action == QLatin1String("mock_exam")) {
    return route(QStringLiteral("/question_bank/mock_exam/practice?examId=") + id);
  }
  // One substitution pass each: a second arg() would read the encoded title's
  // escapes ("%2F") as placeholders.
  if (a.action == QLatin1String("testpaper") && !a.paperId.isEmpty()) {
    return route(QStringLiteral("/question_bank/past_papers/practice/%1?examId=%2").arg(a.paperId, id),
                 QVariantMap{{QStringLiteral("subjectId"), a.subjectId}, {QStringLiteral("paperName"), a.title}});
  }
  if (a.action == QLatin1String("chapter") && !a.objectId.isEmpty()) {
    // Subject "s1", object "c2", title "A/B" and id "e9" give
    // /question_bank/subject/s1/chapter/c2/practice?name=A%2FB&examId=e9. Unencoded, an "&" in the
    // title would end the name early.
    return route(QStringLiteral("/question_bank/subject/%1/chapter/%2/practice?name=%3&examId=%4")
                     .arg(a.subjectId, a.objectId, encodeUriComponent(a.title), id));
  }
  if (a.action == QLatin1String("knowledgepoint") && !a.objectId.isEmpty()) {
    return route(QStringLiteral("/question_bank/subject/%1/knowledge_point/%2/practice?name=%3&examId=%4")
                     .arg(a.subjectId, a.objectId, encodeUriComponent(a.title), id));
  }
  if (a.action == QLatin1String("ai_practice")) {
    return route(QStringLiteral("/ai_practice/practice?examId=") + id,
                 QVariantMap{{QStringLiteral("subjectId"), a.subjectId}, {QStringLiteral("objectName"), a.title}});
  }
  // Also reached by a "chapter" attempt with an empty objectId, which keeps "chapter" as its
  // action. The loadState of 2 is SessionStart::ResumeAttempt.
  AttemptOpening direct;
  direct.byRoute = false;
  direct.page = QStringLiteral("PracticePage");
  direct.arguments = {{QStringLiteral("subjectId"), a.subjectId},
                      {QStringLiteral("title"), a.title.isEmpty() ? QStringLiteral("继续练题") : a.title},
                      {QStringLiteral("action"), a.action.isEmpty() ? QStringLiteral("practice") : a.action},
                      {QStringLiteral("loadState"), 2},
                      {QStringLiteral("examId"), id},
                      {QStringLiteral("removeOnRight"), false}};
  return direct;
}

}  // namespace pellbrook
