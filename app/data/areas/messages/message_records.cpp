/*
 * Reads messages out of a reply and prepares them for showing. readMessagePage takes the list
 * apart and contains the field errors that MessageItem::fromJson throws for single elements; the
 * remaining functions work on finished items or plain values. The current time is handed in rather
 * than read from a clock, so all messages of a page share one moment.
 */
#include "data/areas/messages/message_records.h"

#include <QRegularExpression>

#include "core/json/json_fields.h"
#include "core/time/shown_time.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QString text(const Json& json, const char* key, const QString& fallback = QString()) {
  return strictText(json, key).value_or(fallback);
}

QDateTime parsedTime(const std::optional<QString>& text, const QDateTime& now) {
  const auto time = text ? readServerTime(*text, UnzonedTime::kServiceZone) : std::nullopt;
  return time ? *time : now;
}

}  // namespace

MessageItem MessageItem::fromJson(const Json& json, const QDateTime& now) {
  if (!json.is_object()) throw JsonFieldError("a message is not an object");
  return MessageItem{
      .id = text(json, "id"),
      .type = text(json, "type", QStringLiteral("reply")),
      .content = text(json, "content"),
      .questionTitle = text(json, "questionTitle"),
      .questionId = text(json, "questionId"),
      .userName = text(json, "userName"),
      .createTime = parsedTime(strictText(json, "createTime"), now),
      .isRead = strictBool(json, "isRead").value_or(false),
      .replyContent = strictText(json, "replyContent"),
      .parentContent = strictText(json, "parentContent"),
      .commentContent = strictText(json, "commentContent"),
      .subjectId = text(json, "subjectId"),
      .dayKey = text(json, "dayKey"),
      .targetType = text(json, "targetType"),
  };
}

bool MessageItem::isCheckInLike() const {
  // Either field is enough, so a message of type dailyPracticeLike counts even without a
  // targetType.
  return targetType == QLatin1String("dailyPractice") || type == QLatin1String("dailyPracticeLike");
}

bool MessageItem::targetsDailyPractice() const {
  // Stricter than isCheckInLike: the type alone does not do, and a subject id must be present. An
  // empty dayKey is let through.
  return targetType == QLatin1String("dailyPractice") && !subjectId.isEmpty();
}

std::vector<MessageItem> readMessagePage(const Json& data, const QDateTime& now) {
  const Json* list = presentField(data, "messages");
  std::vector<MessageItem> items;
  if (!list) return items;
  if (!list->is_array()) throw JsonFieldError("messages is not a list");
  // The index is kept for the log, where the first message is number 0.
  for (std::size_t i = 0; i < list->size(); ++i) {
    try {
      items.push_back(MessageItem::fromJson((*list)[i], now));
    } catch (const JsonFieldError& e) {
      // One unreadable message must not hide the others.
      LogUtils::log(QStringLiteral("[Messages] 跳过第 %1 条无法读取的消息: %2").arg(i).arg(QString::fromUtf8(e.what())));
    }
  }
  return items;
}

QString messageRelativeTime(const QDateTime& time, const QDateTime& now) {
  // Each step rounds down: 3599 seconds are 59 minutes, 3600 are 1 hour, and 47 hours are 1 day. A
  // time ahead of `now` gives negative seconds and so ends at the first test.
  const qint64 seconds = time.secsTo(now);
  if (seconds < 60) return QStringLiteral("刚刚");
  const qint64 minutes = seconds / 60;
  if (minutes < 60) return QStringLiteral("%1分钟前").arg(minutes);
  const qint64 hours = minutes / 60;
  if (hours < 24) return QStringLiteral("%1小时前").arg(hours);
  const qint64 days = hours / 24;
  if (days < 7) return QStringLiteral("%1天前").arg(days);
  return shownTime(time, QStringLiteral("yyyy-MM-dd"));
}

QString stripMarkupTags(const QString& text) {
  // The class also matches line breaks, so a tag spread over lines goes too. Ordinary text between
  // the signs is lost as well: "1 < 2 and 3 > 2" becomes "1  2". A "<" with no ">" after it stays.
  static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
  QString plain = text;
  return plain.remove(kTag);
}

}  // namespace pellbrook
