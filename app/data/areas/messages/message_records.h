#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {

// One message of the user's list: someone replied to or liked what the user
// wrote. Every key is a text (`isRead` a boolean); missing or null takes its
// default, another kind throws JsonFieldError.
struct MessageItem {
  QString id;
  QString type = QStringLiteral("reply");
  QString content;
  QString questionTitle;
  QString questionId;
  QString userName;
  QDateTime createTime;  // missing or unreadable: when it was read
  bool isRead = false;
  std::optional<QString> replyContent;
  std::optional<QString> parentContent;
  std::optional<QString> commentContent;
  QString subjectId;
  QString dayKey;
  QString targetType;

  // `now` stands in for a missing or unreadable `createTime`.
  static MessageItem fromJson(const Json& json, const QDateTime& now);

  bool isReply() const { return type == QLatin1String("reply"); }
  // A like of the user's daily check-in log.
  bool isCheckInLike() const;
  // Leads to a day of the daily-practice workspace.
  bool targetsDailyPractice() const;
};

// The `messages` of a page's data (none: an empty page). An element that is
// not a message is logged and left out.
std::vector<MessageItem> readMessagePage(const Json& data, const QDateTime& now);

// How long ago: "刚刚", "n分钟前", "n小时前", "n天前", from 7 days the date
// (yyyy-MM-dd, in the device's zone). A time ahead of `now` is "刚刚".
QString messageRelativeTime(const QDateTime& time, const QDateTime& now);

// Every run from "<" to the next ">" removed; entities stay as written.
QString stripMarkupTags(const QString& text);

}  // namespace pellbrook
