/*
 * Builds the start configuration from built-in values and reads the server's overrides for it. The
 * defaults compute the countdown from the exam date and the current time; copyWith then replaces
 * just the fields given. The parsers accept several JSON forms for one value and fall back to
 * `current`, so a malformed field leaves the earlier setting in place. Both countdown paths end in
 * daysText, which gives them the same wording.
 */
#include "data/areas/app_config/server_config.h"

#include <cmath>

#include "core/async/clock.h"
#include "core/json/json_fields.h"

namespace pellbrook {

namespace {
const QString kEnded = QStringLiteral("已结束");

// Zero and negative counts read as ended, so the last day before the exam shows no number.
QString daysText(qint64 days) { return days < 1 ? kEnded : QString::number(days) + QStringLiteral("天"); }

}  // namespace

QStringList ServerConfig::builtInChapterTreeSubjectIds() {
  return {QStringLiteral("6090d81481504e55890fd24bc69d2a4c"), QStringLiteral("3c2d17d0a657404f9c57b102bd5635cd"),
          QStringLiteral("11743810783b404e93394ac3513e1a89")};
}

ServerConfig ServerConfig::defaults(const QDateTime& now) {
  ServerConfig config;
  config.examDate = builtInExamDate();
  config.examCountdown = examCountdownText(config.examDate, now);
  config.chapterTreeSubjectIds = builtInChapterTreeSubjectIds();
  config.showsVideoAndReviewRewards = false;
  return config;
}

ServerConfig ServerConfig::defaults() { return defaults(AppClock::get().now()); }

ServerConfig ServerConfig::copyWith(std::optional<QString> newCountdown, std::optional<bool> newShowsRewards,
                                    std::optional<QStringList> newSubjectIds) const {
  // Starts from a full copy, so the exam date, which has no parameter, carries over.
  ServerConfig copy = *this;
  if (newCountdown) copy.examCountdown = *newCountdown;
  if (newShowsRewards) copy.showsVideoAndReviewRewards = *newShowsRewards;
  if (newSubjectIds) copy.chapterTreeSubjectIds = *newSubjectIds;
  return copy;
}

QString examCountdownText(const QDate& examDate, const QDateTime& now) {
  // Midnight is taken in the time spec of `now`, so both ends are measured alike.
  const QDateTime exam(examDate, QTime(0, 0), now.timeSpec());
  // Truncated towards zero, like an integer division of the microseconds.
  const qint64 days = now.msecsTo(exam) / 86400000;
  // From noon on 20 May to midnight on 23 May is 2.5 days, giving "2天"; from noon on 22 May it is
  // 0.5, giving "已结束".
  return daysText(days);
}

namespace server_config_parsers {

QString parseExamCountdown(const Json& value, const QString& current) {
  if (value.is_null()) return current;
  if (value.is_number()) {
    // 3.9 becomes 3 and 0.5 becomes 0, which reads as ended.
    const double days = std::trunc(value.get<double>());
    // A count no 64-bit integer holds is no count of days: the text stays.
    if (!(days >= -0x1p63 && days < 0x1p63)) return current;
    return daysText(static_cast<qint64>(days));
  }
  const QString text = textForm(value).trimmed();
  if (text.isEmpty()) return current;
  bool whole = false;
  const qint64 days = text.toLongLong(&whole);
  // "12" becomes "12天"; text that is no whole number, such as "3.5", is shown as it came.
  return whole ? daysText(days) : text;
}

bool parseBool(const Json& value, bool current) {
  if (value.is_boolean()) return value.get<bool>();
  // A JSON number keeps `current`, even 1 or 0; those digits count only as text.
  if (!value.is_string()) return current;
  const QString text = textForm(value).trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return current;
}

QStringList parseSubjectIds(const Json& value, const QStringList& current) {
  QStringList ids;
  if (value.is_array()) {
    for (const Json& element : value) {
      const QString id = textForm(element).trimmed();
      if (!id.isEmpty()) ids << id;
    }
  } else {
    // "a, ,b" gives a and b, as blank parts are dropped.
    for (const QString& part : textForm(value).trimmed().split(QLatin1Char(','))) {
      const QString id = part.trimmed();
      if (!id.isEmpty()) ids << id;
    }
  }
  // An empty list counts as nothing said, so the server cannot clear the ids this way.
  return ids.isEmpty() ? current : ids;
}

}  // namespace server_config_parsers

}  // namespace pellbrook
