#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

namespace pellbrook {

// Every time a user reads goes through here: a moment is shown in the local
// zone of the device, whoever wrote it and in whatever zone. Day keys are
// another matter (shanghaiDayKey in core/async/clock.h).

// How a time text that names no zone is read.
enum class UnzonedTime {
  // Written by the server: China Standard Time (UTC+8), the zone it keeps its
  // clock and counts days in.
  kServiceZone,
  // The app's own text, sent earlier in the device's local time and handed back.
  kDeviceLocal,
};

// A time text from outside: an ISO 8601 date ("2024-05-01"), or a date and a
// time of day with `T` or a blank between them, optional seconds and fraction,
// and an optional `Z` or offset (+08:00, +0800, +08). A stated zone is kept; a
// text without one is read as `unzoned` says. A date alone is a calendar day,
// the same day wherever the user is (its midnight in the zone times are shown
// in). None for anything else.
std::optional<QDateTime> readServerTime(QStringView text, UnzonedTime unzoned = UnzonedTime::kServiceZone);

// `moment` as users read it: in the device's local zone, written with the
// QDateTime `pattern` ("MM-dd HH:mm"). Empty for an invalid moment.
QString shownTime(const QDateTime& moment, const QString& pattern);

// A time text shown by `shownTime`; a text that does not read is shown as
// `unreadable`.
QString shownServerTime(QStringView text, const QString& pattern, UnzonedTime unzoned,
                        const QString& unreadable = {});

// The zone times are shown in; tests fix one and restore the device's with
// std::nullopt.
void setShownTimeZoneForTesting(std::optional<QTimeZone> zone);

}  // namespace pellbrook
