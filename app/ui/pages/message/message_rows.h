#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "data/areas/messages/message_records.h"

namespace pellbrook {

// What a tap on a message opens: a day of the daily-practice workspace, the
// question, nothing, or (a reply without a question) the note that it is gone.
struct MessageTarget {
  enum class Kind { none, location, questionGone };
  Kind kind = Kind::none;
  QString location;
  bool operator==(const MessageTarget&) const = default;
};
MessageTarget messageTarget(const MessageItem& item);

// One row of the list: {reply, action, userName, time, quote, replyText, footer, unread}.
QVariantMap messageRow(const MessageItem& item, const QDateTime& now);

}  // namespace pellbrook
