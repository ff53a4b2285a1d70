#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pellbrook {

class AppRouter;

// Where the question collections (wrong-answer book, favourites, previews)
// lead: a practice over exactly some questions, and the preview of one.

// "/practice_session" over `questionIds`. `removeOnRight` drops a question
// from the wrong-answer book once it is answered right; left out, the
// practice never does. With `startIndex` the practice keeps the order of
// `questionIds` and opens at that position (the list a page shows, started at
// the question tapped); without, it takes the question table's order.
void pushPracticeSession(AppRouter* router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId, std::optional<bool> removeOnRight = std::nullopt,
                         std::optional<int> startIndex = std::nullopt);
// A review of due wrong questions ("今日复习"), in the order given: each
// answer rates its card.
// `removeMastered`: a card that becomes mastered leaves the wrong-answer book.
void pushReviewSession(AppRouter* router, const QStringList& questionIds, const QString& subjectId,
                       bool removeMastered);

// The same practice in place of the current location: the collection page
// it was started from does not stay beneath it.
void goToPracticeSession(AppRouter* router, const QStringList& questionIds, const QString& title,
                         const QString& subjectId);

// A group's questions one by one, each opening its preview, with a button
// that practises the group under `practiceTitle`.
void pushQuestionGroupReview(AppRouter* router, const QString& title, const QStringList& questionIds,
                             const QString& description, const QString& practiceTitle);

// The preview of one question, pushed as a page of its own; its button
// practises the question alone under `practiceTitle`.
void pushQuestionPreview(AppRouter* router, const QString& questionId, const QString& title,
                         const QString& practiceTitle);

}  // namespace pellbrook
