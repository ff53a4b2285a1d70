/*
 * Works out where a tap on a message leads and builds the map that QML draws for it. messageRow()
 * takes canOpen from messageTarget(), so a row offers a tap exactly when there is a location to
 * open.
 */
#include "ui/pages/message/message_rows.h"

#include <QUrl>

namespace pellbrook {
namespace {

MessageTarget question(const QString& id) {
  // A blank id gives the default target, whose kind is none.
  if (id.trimmed().isEmpty()) return {};
  return {MessageTarget::Kind::location, QStringLiteral("/question/") + id};
}

// Percent-encoded text is plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

MessageTarget messageTarget(const MessageItem& item) {
  // Tested first: a reply leads to its question whatever else the message targets.
  if (item.isReply()) return question(item.questionId);
  if (item.targetsDailyPractice()) {
    QString location = QStringLiteral("/daily_practice?subjectId=") + encoded(item.subjectId);
    if (!item.dayKey.isEmpty()) location += QStringLiteral("&dayKey=") + encoded(item.dayKey);
    return {MessageTarget::Kind::location, location};
  }
  return question(item.questionId);
}

QVariantMap messageRow(const MessageItem& item, const QDateTime& now) {
  const bool reply = item.isReply();
  const std::optional<QString>& quote = reply ? item.parentContent : item.commentContent;
  QString action, footer;
  if (reply) {
    action = QStringLiteral("回复了你的评论");
  } else if (item.isCheckInLike()) {
    action = QStringLiteral("赞了你的打卡日志");
  } else {
    action = QStringLiteral("赞了你的评论");
  }
  // A check-in like always gets a footer, with a fixed name if it has no title; the other messages
  // without a title get none.
  if (!reply && item.isCheckInLike()) {
    footer = QStringLiteral("工作区：") + (item.questionTitle.isEmpty() ? QStringLiteral("每日打卡") : item.questionTitle);
  } else if (!item.questionTitle.isEmpty()) {
    footer = QStringLiteral("题目：") + stripMarkupTags(item.questionTitle);
  }
  // hasQuote and hasReplyText tell a missing text from an empty one, since both arrive as "" in
  // the text fields.
  return QVariantMap{
      {QStringLiteral("id"), item.id},
      {QStringLiteral("canOpen"), messageTarget(item).kind != MessageTarget::Kind::none},
      {QStringLiteral("reply"), reply},
      {QStringLiteral("action"), action},
      {QStringLiteral("userName"), item.userName},
      {QStringLiteral("time"), messageRelativeTime(item.createTime, now)},
      {QStringLiteral("quote"), quote.value_or(QString())},
      {QStringLiteral("hasQuote"), quote.has_value()},
      {QStringLiteral("replyText"), reply ? item.replyContent.value_or(QString()) : QString()},
      {QStringLiteral("hasReplyText"), reply && item.replyContent.has_value()},
      {QStringLiteral("footer"), footer},
      {QStringLiteral("unread"), !item.isRead},
  };
}

}  // namespace pellbrook
