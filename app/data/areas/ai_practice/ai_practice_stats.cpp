/*
 * Works out how many questions of an AI practice attempt were answered and right, and sums that
 * over many attempts. The readers at the top turn loosely typed values into numbers, with 0 for
 * what cannot be read. A summary comes either from an attempt's detail, which knows the verdicts,
 * or from its score text, which does not. The aggregate keeps the two apart through `judged`, so
 * that accuracy has a proper base.
 */
#include "data/areas/ai_practice/ai_practice_stats.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <string>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// For "12/20" index 0 gives 12 and index 1 gives 20; "12/" still has two parts, so its total reads
// as 0.
qint64 scorePart(const QString& score, int index) {
  const QStringList parts = score.split(QLatin1Char('/'));
  if (parts.size() != 2) return 0;
  bool ok = false;
  const qint64 value = parts[index].trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

qint64 toInt(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number()) return lenientInteger(value).value_or(0);
  bool ok = false;
  const qint64 parsed = textForm(value).trimmed().toLongLong(&ok);
  return ok ? parsed : 0;
}

Json extractMap(const Json& value) { return value.is_object() ? value : Json::object(); }

qint64 parseResult(const Json& answer) {
  const Json map = extractMap(answer);
  const Json* result = presentField(map, "result");
  return result ? toInt(*result) : 0;
}

qint64 parseAnsweredCount(const QString& score) { return scorePart(score, 0); }
qint64 parseTotalQuestions(const QString& score) { return scorePart(score, 1); }

QString AiPracticeHistorySummary::progressText() const { return QStringLiteral("%1/%2").arg(answered).arg(total); }

AiPracticeHistorySummary summaryFromScore(const QString& score) {
  AiPracticeHistorySummary s;
  s.total = parseTotalQuestions(score);
  s.answered = parseAnsweredCount(score);
  // With a total of 0 there is nothing to limit by, so the answered count stands.
  if (s.total > 0) s.answered = std::min(s.answered, s.total);
  s.right = 0;
  s.judged = false;
  return s;
}

AiPracticeHistorySummary summaryFromDetail(const AttemptDetail& detail, const QString& score) {
  AiPracticeHistorySummary s;
  // The latest verdict of each question; an answer without a question id stands alone.
  std::map<std::string, qint64> verdicts;
  // Numbers the answers without a question id; the "#" and "q:" prefixes keep such a key from
  // matching a real id.
  size_t unnamed = 0;
  for (const AttemptAnswer& answer : detail.answers) {
    // Built by append: GCC 12 wrongly warns (-Wrestrict) on "literal" + std::string in Release.
    std::string key = !answer.questionId.isEmpty() ? std::string("q:").append(answer.questionId.toStdString())
                                                   : std::string("#").append(std::to_string(unnamed++));
    // A later answer overwrites an earlier one: results q1 = 0, q1 = 1, q2 = 0 leave two entries,
    // one of them right.
    verdicts[key] = answer.result;
  }
  s.answered = static_cast<qint64>(verdicts.size());
  s.right = std::count_if(verdicts.begin(), verdicts.end(), [](const auto& v) { return v.second == 1; });
  const qint64 detailTotal = detail.exam ? detail.exam->totalQuestions.value_or(0) : 0;
  s.total = detailTotal >= 1 ? detailTotal : parseTotalQuestions(score);
  if (s.total > 0) {
    s.answered = std::min(s.answered, s.total);
    // Must follow the line above: 12 verdicts with 11 right in a set of 10 become 10 answered and
    // 10 right, never more right than answered.
    s.right = std::min(s.right, s.answered);
  }
  return s;
}

AiPracticeAggregateStats buildAiPracticeAggregateStats(const std::vector<AiPracticeHistorySummary>& summaries) {
  AiPracticeAggregateStats a;
  a.attempts = static_cast<qint64>(summaries.size());
  for (const auto& s : summaries) {
    a.answered += s.answered;
    a.right += s.right;
    a.total += s.total;
    // An unjudged attempt adds nothing to `right`, so counting its answers here would pull
    // accuracy down: 8 right of 10 judged would read as 40% beside 10 unjudged.
    if (s.judged) a.judgedAnswered += s.answered;
  }
  return a;
}

QString accuracyText(qint64 right, qint64 answered) {
  const double value = answered > 0 ? static_cast<double>(right) / static_cast<double>(answered) * 100.0 : 0.0;
  return QString::number(value, 'f', 1) + QLatin1Char('%');
}

}  // namespace pellbrook
