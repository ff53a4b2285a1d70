#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/models/practice_records.h"

namespace pellbrook {

// One earlier attempt as the history pages show it, read from the server's
// record. Every value is read with the PascalCase key first and the camelCase
// key second, as text (a text as it is, anything else in its JSON form).
struct PracticeAttempt {
  QString id;
  QString title;  // as it came, "V2" included
  QString action;
  QString progress;  // "answered/total" as the server sent it
  QString objectId;
  QString paperId;
  QString subjectId;
  // Local times; none when the record has none, or none that reads as a time.
  std::optional<QDateTime> start;
  std::optional<QDateTime> end;
  qint64 totalQuestions = 0;

  bool operator==(const PracticeAttempt&) const = default;
};

// The attempt of one record (a JSON object); `subjectId` stands in for a
// record without one. Throws std::invalid_argument for a record that is not an object.
PracticeAttempt readPracticeAttempt(const Json& record, const QString& subjectId = {});

// The attempts of a history reply (the decoded body), newest first; `subjectId`
// stands in for a record without one. Throws ServiceError with the server's
// words (else "获取<what>失败") when it refused, and "<what>格式错误" when its
// data is not a list of records.
std::vector<PracticeAttempt> readPracticeAttempts(const Json& reply, const QString& subjectId, const QString& what);

// A time value of a record: an ISO 8601 text (converted to local time) or
// milliseconds since the epoch; none for anything else.
std::optional<QDateTime> readAttemptTime(const Json& value);

// The title shown on a card: every "V2" removed.
QString shownAttemptTitle(const QString& title);

// A progress text "answered/total" read as two whole numbers; none unless it
// has exactly two parts that read as numbers (decimals are cut).
struct ProgressCount {
  qint64 answered = 0;
  qint64 total = 0;
};
std::optional<ProgressCount> readProgress(const QString& text);
// How full the progress bar is: answered/total within 0..1; 0 when the text
// does not read or the total is not above 0.
double progressFraction(const QString& text);
// The progress as shown: never more answered than the set holds ("30/20"
// shows as 20/20); a text that does not read is shown as it came.
QString shownProgress(const QString& text);

// An attempt of the old mock exam, which cannot be continued.
bool isLegacyMockExam(const PracticeAttempt& attempt);

// The time in `format` in the device's zone (shownTime), or "未知" without one.
QString attemptTimeText(const std::optional<QDateTime>& time, const QString& format);

// The practice statistics over a list of attempts and the server's answer totals.
struct PracticeHistoryStats {
  qint64 totalQuestions = 0;
  // Right answers of all answers, in per cent; none when the totals could not be fetched.
  std::optional<double> accuracy = 0.0;
  int totalDays = 0;
  int recentDays = 0;

  bool operator==(const PracticeHistoryStats&) const = default;
};

// The calendar day an attempt was practised on: the day it ended, else the
// day it started; none without either.
std::optional<QDate> practiceDay(const PracticeAttempt& attempt);
// How many of `days` fall within the seven calendar days that end with
// `today` (later days count too).
int recentDayCount(const std::set<QDate>& days, const QDate& today);
// `homeTotals`: the statistics reply's `data` (`totalAnswers`, `rightCount`),
// or none when the request failed.
PracticeHistoryStats summarizeAttempts(const std::vector<PracticeAttempt>& attempts,
                                       const std::optional<Json>& homeTotals, const QDate& today);

// Newest start first; attempts without a start time last, in the order given.
void sortNewestFirst(std::vector<PracticeAttempt>& attempts);

// How a list of attempt records is read: Strict takes a list (or null, for
// none) of records only and throws AppError "练习记录格式错误" for anything
// else; SkipMalformed reads a list's records and skips what is not one (not a
// list: none).
enum class RecordListReading { Strict, SkipMalformed };
std::vector<ExamRecord> readExamRecords(const Json& list, RecordListReading reading);

}  // namespace pellbrook
