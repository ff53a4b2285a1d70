/*
 * Parses time texts into zoned moments and formats them for display. A text passes one anchored
 * pattern, then range checks, and any failure gives nullopt, which shownServerTime turns into the
 * fallback text. Parsing bare dates and formatting both consult the same optional zone, where
 * empty means the device's own, so a parsed day displays as that same day.
 */
#include "core/time/shown_time.h"

#include <QRegularExpression>

#include "core/async/clock.h"

namespace pellbrook {
namespace {

std::optional<QTimeZone>& fixedZone() {
  static std::optional<QTimeZone> zone;
  return zone;
}

QDateTime inShownZone(const QDate& date, const QTime& time) {
  const auto& zone = fixedZone();
  return zone ? QDateTime(date, time, *zone) : QDateTime(date, time, Qt::LocalTime);
}

}  // namespace

std::optional<QDateTime> readServerTime(QStringView text, UnzonedTime unzoned) {
  static const QRegularExpression kPattern(QStringLiteral(
      R"(^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
  const QString trimmed = text.trimmed().toString();
  const auto match = kPattern.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
  if (!date.isValid()) return std::nullopt;
  const bool hasTime = match.capturedLength(2) > 0;
  const QString zone = match.captured(6);
  if (!hasTime) {
    // The pattern lets a zone follow a bare date, so "2024-05-01Z" gets as far as this check.
    if (!zone.isEmpty()) return std::nullopt;  // a day has no zone
    return inShownZone(date, QTime(0, 0));
  }
  int ms = 0;
  if (match.capturedLength(5) > 0) {
    // Pads or cuts the fraction to exactly three digits: "5" becomes "500", and "123456" becomes
    // "123", truncated rather than rounded.
    const QString digits = (match.captured(5) + QStringLiteral("00")).left(3);
    ms = digits.toInt();
  }
  // Seconds left out are captured as empty text, which toInt() reads as 0.
  const QTime time(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(), ms);
  if (!time.isValid()) return std::nullopt;
  if (zone.isEmpty()) {
    if (unzoned == UnzonedTime::kDeviceLocal) return inShownZone(date, time);
    return QDateTime(date, time, QTimeZone(kShanghaiUtcOffsetSeconds));
  }
  if (zone == QLatin1String("Z")) return QDateTime(date, time, QTimeZone::utc());
  QString digits = zone.mid(1);
  digits.remove(QLatin1Char(':'));
  const int hours = digits.left(2).toInt();
  const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
  if (hours > 14 || minutes > 59) return std::nullopt;
  // The sign covers hours and minutes together: "-05:30" gives -(5 * 3600 + 30 * 60) = -19800
  // seconds.
  const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
  return QDateTime(date, time, QTimeZone(offset));
}

QString shownTime(const QDateTime& moment, const QString& pattern) {
  if (!moment.isValid()) return {};
  const auto& zone = fixedZone();
  return (zone ? moment.toTimeZone(*zone) : moment.toLocalTime()).toString(pattern);
}

QString shownServerTime(QStringView text, const QString& pattern, UnzonedTime unzoned, const QString& unreadable) {
  const auto moment = readServerTime(text, unzoned);
  return moment ? shownTime(*moment, pattern) : unreadable;
}

void setShownTimeZoneForTesting(std::optional<QTimeZone> zone) { fixedZone() = std::move(zone); }

}  // namespace pellbrook
