#pragma once

#include <QString>

#include <vector>

#include "core/json/json_fwd.h"
#include "data/areas/attempts/attempt_detail.h"

namespace pellbrook {

// Readers of the server's loosely typed values in AI practice records.

// An integer as it is, another number cut to its whole part, a text read as
// a whole number; 0 for anything else.
qint64 toInt(const Json& value);
// A JSON object as it is; anything else an empty object.
Json extractMap(const Json& value);
// An answer's `result` (1 is right).
qint64 parseResult(const Json& answer);
// The answered count and the total of a score text "answered/total"; 0 unless
// the text has exactly two parts and the part reads as a whole number.
qint64 parseAnsweredCount(const QString& score);
qint64 parseTotalQuestions(const QString& score);

// One attempt's counts.
struct AiPracticeHistorySummary {
  qint64 answered = 0;
  qint64 right = 0;
  qint64 total = 0;
  // Whether `right` is known (the attempt's answers could be read).
  bool judged = true;

  QString progressText() const;
  bool operator==(const AiPracticeHistorySummary&) const = default;
};

// The counts of an attempt from its detail (its answers, the record's total),
// with the score text standing in for a total the detail lacks (or one below 1). A question
// answered more than once counts once, by its latest verdict, and no more
// questions count as answered than the set holds.
AiPracticeHistorySummary summaryFromDetail(const AttemptDetail& detail, const QString& score);
// The counts the score text alone tells (the detail could not be read): right unknown.
AiPracticeHistorySummary summaryFromScore(const QString& score);

struct AiPracticeAggregateStats {
  qint64 attempts = 0;
  qint64 answered = 0;
  qint64 right = 0;
  qint64 total = 0;
  // Answered questions of the attempts whose verdicts are known: the accuracy's base.
  qint64 judgedAnswered = 0;

  bool operator==(const AiPracticeAggregateStats&) const = default;
};

AiPracticeAggregateStats buildAiPracticeAggregateStats(const std::vector<AiPracticeHistorySummary>& summaries);

// right ÷ answered × 100 with one decimal and "%"; "0.0%" when nothing was answered.
QString accuracyText(qint64 right, qint64 answered);

}  // namespace pellbrook
