#pragma once

#include <QString>
#include <QStringList>

namespace pellbrook {

class AppRouter;

// The previews' ways on: the practice screen over exactly `questionIds`, and
// the read-only preview of one question (pushed over the current page).
void openPracticeSession(AppRouter& router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId);
void openSingleQuestionPreview(AppRouter& router, const QString& questionId, const QString& title,
                               const QString& practiceTitle);

}  // namespace pellbrook
