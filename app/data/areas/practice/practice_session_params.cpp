/*
 * Turns the loosely typed arguments of a page into session parameters, and hashes those
 * parameters. fromPageArguments reads plain fields through textArg, derives the start mode from
 * the exam id, and builds the question filter from the nested selection map. The hash combines the
 * fields through the hashOf helpers, which give an absent value 0.
 */
#include "data/areas/practice/practice_session_params.h"

#include <QHash>

namespace pellbrook {
namespace {

size_t hashOf(const std::optional<QString>& v) { return v ? qHash(*v) : 0; }

// Multiplying by 31 makes the order of ids count: element hashes 2 and 3 give 2 * 31 + 3 = 65, the
// reverse gives 95. An absent list and an empty one both hash to 0, so telling them apart is left
// to equality.
size_t hashOf(const std::optional<QStringList>& list) {
  size_t h = 0;
  if (list) {
    for (const QString& s : *list) h = h * 31 + qHash(s);
  }
  return h;
}

}  // namespace

// A missing key and a null value both become nullopt, while an empty string is kept as a value.
std::optional<QString> textArg(const QVariantMap& args, const char* key) {
  const QVariant v = args.value(QLatin1String(key));
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

PracticeSessionParams PracticeSessionParams::fromPageArguments(const QVariantMap& args) {
  PracticeSessionParams p;
  p.subjectId = textArg(args, "subjectId");
  p.title = textArg(args, "title").value_or(QString());
  p.action = textArg(args, "action").value_or(QString());
  p.examId = textArg(args, "examId");
  p.sessionId = textArg(args, "sessionId");
  p.dailyPracticeId = textArg(args, "dailyPracticeId");
  p.removeOnRight = args.value(QStringLiteral("removeOnRight")).toBool();
  p.spacedReview = args.value(QStringLiteral("spacedReview")).toBool();
  // The mere presence of an examId selects resuming; its text is not looked at.
  p.start = p.examId ? SessionStart::ResumeAttempt : SessionStart::NewPractice;
  p.initialIndex = args.value(QStringLiteral("initialIndex")).toInt();
  // Without the key the field keeps its default, whereas a list that is present but empty is
  // stored as empty.
  if (args.contains(QStringLiteral("questionIds"))) p.questionIds = args.value(QStringLiteral("questionIds")).toStringList();
  const QVariantMap selection = args.value(QStringLiteral("selection")).toMap();
  const QString kind = selection.value(QStringLiteral("kind")).toString();
  const QString subject = selection.value(QStringLiteral("subjectId")).toString();
  const QString item = selection.value(QStringLiteral("itemId")).toString();
  // A missing or unknown kind matches none of these branches and leaves the filter as it was.
  if (kind == QLatin1String("chapterid")) p.filter = QuestionSelection::byChapter(subject, item);
  else if (kind == QLatin1String("knowledgepointid")) p.filter = QuestionSelection::byKnowledgePoint(subject, item);
  else if (kind == QLatin1String("testpaperid")) p.filter = QuestionSelection::byTestPaper(subject, item);
  else if (kind == QLatin1String("id")) p.filter = QuestionSelection::byIds(selection.value(QStringLiteral("questionIds")).toStringList());
  // Checked by the route already; a page handed a broken one shows no set rather than every question.
  else if (kind == QLatin1String("fields")) {
    try {
      p.filter = QuestionSelection::fromVariantMap(selection.value(QStringLiteral("fields")).toMap());
    } catch (const std::invalid_argument&) {
      p.filter = QuestionSelection::byIds({});
    }
  }
  return p;
}

// Equal flags would cancel out under plain XOR, so both true would hash like both false; shifting
// spacedReview by one bit keeps it apart from removeOnRight.
size_t PracticeSessionParams::hash() const {
  return hashOf(subjectId) ^ qHash(title) ^ (filter ? filter->hash() : 0) ^ hashOf(questionIds) ^ qHash(action) ^
         qHash(static_cast<int>(start)) ^ hashOf(examId) ^ hashOf(sessionId) ^ hashOf(dailyPracticeId) ^ qHash(removeOnRight) ^ qHash(initialIndex) ^
         (qHash(spacedReview) << 1);
}

}  // namespace pellbrook
