#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "data/areas/messages/message_records.h"

namespace pellbrook {

// What a tap on a message opens: a day of the daily-practice workspace, the
// question, or nothing (a message about nothing that can be opened is plain
// text, never a link that leads nowhere).
struct MessageTarget {
  enum class Kind { none, location };
  Kind kind = Kind::none;
  QString location;
  bool operator==(const MessageTarget&) const = default;
};
MessageTarget messageTarget(const MessageItem& item);

// One row of the list: {id, reply, action, userName, time, quote, replyText,
// footer ("" for none), unread, canOpen}.
QVariantMap messageRow(const MessageItem& item, const QDateTime& now);

}  // namespace pellbrook
