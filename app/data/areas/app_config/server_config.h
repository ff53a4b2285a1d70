#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// Values the API server may override at each start; never stored on disk.
struct ServerConfig {
  QDate examDate;                           // fixed; the server never changes it
  QString examCountdown;                    // "<n>天" or "已结束" (sent as "djsDay")
  QStringList chapterTreeSubjectIds;        // chapter lists shown as a tree (sent as "useChapterV2Subjectids")
  bool showsVideoAndReviewRewards = false;  // the video tab and review rewards (sent as "showHideInfo")

  static QDate builtInExamDate() { return QDate(2026, 5, 23); }
  static QStringList builtInChapterTreeSubjectIds();
  // The built-in values, the countdown computed from `now`.
  static ServerConfig defaults(const QDateTime& now);
  static ServerConfig defaults();

  ServerConfig copyWith(std::optional<QString> examCountdown, std::optional<bool> showsVideoAndReviewRewards,
                        std::optional<QStringList> chapterTreeSubjectIds) const;
  bool operator==(const ServerConfig&) const = default;
};

// Whole days from `now` to the exam's midnight, truncated: "<n>天", or
// "已结束" when fewer than one.
QString examCountdownText(const QDate& examDate, const QDateTime& now);

// Readers of the server's loosely typed values; each keeps `current` when the
// value says nothing usable.
namespace server_config_parsers {
QString parseExamCountdown(const Json& value, const QString& current);
bool parseBool(const Json& value, bool current);
QStringList parseSubjectIds(const Json& value, const QStringList& current);
}  // namespace server_config_parsers

}  // namespace pellbrook
