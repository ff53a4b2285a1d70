#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "data/storage/question_bank/question_selection.h"

namespace pellbrook {

// How a session begins: a new attempt, or the saved attempt `examId` read back.
// Route arguments and the state's JSON carry it as "loadState", 1 or 2: the values here.
enum class SessionStart { NewPractice = 1, ResumeAttempt = 2 };

// The identity of one practice session. Equal parameters denote the same live
// session; any difference in any field opens another. Which questions a set
// holds travels as a selection of values (never as SQL text).
struct PracticeSessionParams {
  std::optional<QString> subjectId;
  QString title;
  std::optional<QuestionSelection> filter;  // used when `questionIds` is absent or empty
  std::optional<QStringList> questionIds;   // display order; absent and empty differ
  QString action;
  SessionStart start = SessionStart::NewPractice;
  std::optional<QString> examId;
  std::optional<QString> sessionId;  // identity only: a fresh start passes a new value
  std::optional<QString> dailyPracticeId;
  bool removeOnRight = false;
  // A review of due wrong questions: each answer rates its card by the rating rule.
  bool spacedReview = false;
  // Where a new practice opens (a position in the set; clamped to it).
  int initialIndex = 0;

  // The parameters of a practice page as the route table builds them: a
  // `selection` map (kind "chapterid", "knowledgepointid" or "testpaperid" with
  // subjectId and itemId; kind "id" with questionIds; kind "fields" with a
  // QuestionSelection in its map form under "fields") and the plain fields.
  // An examId given resumes it. Condition text is never read.
  static PracticeSessionParams fromPageArguments(const QVariantMap& args);

  bool operator==(const PracticeSessionParams&) const = default;
  // Exclusive-or of the fields' hashes; an absent list hashes like an empty one.
  size_t hash() const;
};

// A page argument as text; none when it is absent or null.
std::optional<QString> textArg(const QVariantMap& args, const char* key);

}  // namespace pellbrook
