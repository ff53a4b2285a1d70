/*
 * Turns decoded server JSON into practice attempts and exam records, and derives from them what
 * the history pages show. A reply goes through readPracticeAttempts, which checks it, reads its
 * records through readPracticeAttempt and sorts the result; summarizeAttempts then counts
 * questions and days over such a list. The progress functions work on the "answered/total" text,
 * which stays unparsed in the attempt. No state is kept between calls.
 */
#include "data/areas/attempts/attempt_records.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "core/time/shown_time.h"
#include "data/api/reply_reading.h"

namespace pellbrook {
namespace {

// About 292,000 years either side of 1970: what QDateTime holds without overflow.
constexpr qint64 kMaxMillis = 9'000'000'000'000'000LL;

QString textOf(const Json& record, const char* pascal, const char* camel) {
  return lenientText(record, {pascal, camel}).value_or(QString());
}

std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return static_cast<qint64>(std::trunc(value));
}

}  // namespace

std::optional<QDateTime> readAttemptTime(const Json& value) {
  if (value.is_number_integer()) {
    const qint64 ms = value.get<qint64>();
    // The range is tested before the conversion, so an out-of-range number becomes no time instead
    // of an overflowing date.
    if (ms < -kMaxMillis || ms > kMaxMillis) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms);
  }
  if (!value.is_string()) return std::nullopt;
  // The start and end of an attempt are the app's own text, written in the device's zone.
  const auto time = readServerTime(QString::fromStdString(value.get<std::string>()), UnzonedTime::kDeviceLocal);
  if (!time) return std::nullopt;
  return time->toLocalTime();
}

PracticeAttempt readPracticeAttempt(const Json& record, const QString& subjectId) {
  if (!record.is_object()) throw std::invalid_argument("practice record is not an object");
  PracticeAttempt a;
  a.id = textOf(record, "Id", "id");
  a.title = textOf(record, "ObjectName", "objectName");
  a.action = textOf(record, "Action", "action");
  a.progress = textOf(record, "Score", "score");
  a.objectId = textOf(record, "ObjectId", "objectId");
  a.paperId = textOf(record, "TestpaperId", "testpaperId");
  a.subjectId = lenientText(record, {"SubjectId", "subjectId"}).value_or(subjectId);
  if (const Json* start = presentField(record, {"StartTime", "startTime"})) a.start = readAttemptTime(*start);
  if (const Json* end = presentField(record, {"EndTime", "endTime"})) a.end = readAttemptTime(*end);
  if (const Json* total = presentField(record, {"TotalQuestions", "totalQuestions"})) {
    a.totalQuestions = lenientInteger(*total).value_or(0);
  }
  return a;
}

std::vector<PracticeAttempt> readPracticeAttempts(const Json& reply, const QString& subjectId, const QString& what) {
  const Json data = requireSucceeded(reply, QStringLiteral("获取%1失败").arg(what));
  const QString malformed = what + QStringLiteral("格式错误");
  // Null data passes as an empty history, while a single element that is not an object fails the
  // whole reply below. That later check also keeps readPracticeAttempt from throwing its own
  // std::invalid_argument here.
  if (!data.is_null() && !data.is_array()) throw ServiceError(malformed);
  std::vector<PracticeAttempt> attempts;
  for (const Json& record : data.is_array() ? data : Json::array()) {
    if (!record.is_object()) throw ServiceError(malformed);
    attempts.push_back(readPracticeAttempt(record, subjectId));
  }
  sortNewestFirst(attempts);
  return attempts;
}

QString shownAttemptTitle(const QString& title) {
  QString shown = title;
  return shown.remove(QStringLiteral("V2"));
}

std::optional<ProgressCount> readProgress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 2) return std::nullopt;
  const auto answered = wholeNumber(parts[0]);
  const auto total = wholeNumber(parts[1]);
  if (!answered || !total) return std::nullopt;
  return ProgressCount{*answered, *total};
}

// Unlike readProgress, this keeps decimals and counts an unreadable answered part as 0. So "5/20"
// gives 0.25, "30/20" is held at 1 and "x/20" gives 0. The total is tested before the division, so
// a zero total never divides.
double progressFraction(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 2) return 0.0;
  bool answeredOk = false;
  bool totalOk = false;
  double answered = parts[0].trimmed().toDouble(&answeredOk);
  const double total = parts[1].trimmed().toDouble(&totalOk);
  if (!answeredOk || !std::isfinite(answered)) answered = 0.0;
  if (!totalOk || !std::isfinite(total) || total <= 0.0) return 0.0;
  return std::clamp(answered / total, 0.0, 1.0);
}

QString shownProgress(const QString& text) {
  const auto count = readProgress(text);
  // The text is rewritten only when answered exceeds a positive total; "5/0" and "7.5/20" come
  // back unchanged, decimals included. Both %1 markers take the total.
  if (!count || count->total <= 0 || count->answered <= count->total) return text;
  return QStringLiteral("%1/%1").arg(count->total);
}

bool isLegacyMockExam(const PracticeAttempt& attempt) {
  return attempt.action == QLatin1String("moni") || attempt.title == QStringLiteral("模拟考试");
}

QString attemptTimeText(const std::optional<QDateTime>& time, const QString& format) {
  return time ? shownTime(*time, format) : QStringLiteral("未知");
}

// An attempt that runs from 23:50 to 00:10 counts for the second day. The dates are local when the
// times come from readAttemptTime.
std::optional<QDate> practiceDay(const PracticeAttempt& attempt) {
  if (attempt.end) return attempt.end->date();
  if (attempt.start) return attempt.start->date();
  return std::nullopt;
}

int recentDayCount(const std::set<QDate>& days, const QDate& today) {
  // Six days back plus today makes seven: with today as 10 March, the first day counted is 4
  // March.
  const QDate first = today.addDays(-6);
  return static_cast<int>(std::count_if(days.begin(), days.end(), [&first](const QDate& d) { return d >= first; }));
}

PracticeHistoryStats summarizeAttempts(const std::vector<PracticeAttempt>& attempts,
                                       const std::optional<Json>& homeTotals, const QDate& today) {
  PracticeHistoryStats stats;
  std::set<QDate> days;
  for (const PracticeAttempt& a : attempts) {
    stats.totalQuestions += a.totalQuestions;
    // The set holds a day once, so three attempts on one day add one to totalDays. An attempt
    // without a time still adds its questions.
    if (auto day = practiceDay(a)) days.insert(*day);
  }
  stats.totalDays = static_cast<int>(days.size());
  stats.recentDays = recentDayCount(days, today);
  if (!homeTotals) {
    // accuracy starts at 0.0, so it must be cleared to tell unknown totals from a user with no
    // answers.
    stats.accuracy.reset();
    return stats;
  }
  const auto count = [&homeTotals](const char* key) -> qint64 {
    const Json* v = presentField(*homeTotals, key);
    return v ? lenientInteger(*v).value_or(0) : 0;
  };
  const qint64 answers = count("totalAnswers");
  const qint64 right = count("rightCount");
  // With no answers the result is 0 and the division is skipped; 45 right of 60 gives 75.0.
  stats.accuracy = answers < 1 ? 0.0 : static_cast<double>(right) / static_cast<double>(answers) * 100.0;
  return stats;
}

std::vector<ExamRecord> readExamRecords(const Json& list, RecordListReading reading) {
  std::vector<ExamRecord> records;
  if (reading == RecordListReading::Strict) {
    if (list.is_null()) return records;
    if (!list.is_array()) throw AppError(QStringLiteral("练习记录格式错误"));
  } else if (!list.is_array()) {
    return records;
  }
  for (const Json& element : list) {
    if (element.is_object()) {
      records.push_back(ExamRecord::fromMap(element));
    } else if (reading == RecordListReading::Strict) {
      throw AppError(QStringLiteral("练习记录格式错误"));
    }
  }
  return records;
}

void sortNewestFirst(std::vector<PracticeAttempt>& attempts) {
  // Two attempts without a start compare as equal, as do equal starts, so they keep their given
  // order. Returning false for such pairs also keeps the strict weak ordering that stable_sort
  // requires.
  std::stable_sort(attempts.begin(), attempts.end(), [](const PracticeAttempt& a, const PracticeAttempt& b) {
    if (a.start && b.start) return *a.start > *b.start;
    return a.start.has_value() && !b.start.has_value();
  });
}

}  // namespace pellbrook
