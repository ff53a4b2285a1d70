/*
 * Keeps each account's messages in the shared "notifications" state and numbers them from one
 * counter that the accounts share. Construction tidies the stored lists and makes sure the counter
 * exists. The typed post methods look up display texts in the seed bank, build a message and hand
 * it to post, which stamps it, puts it first and saves.
 */
#include "message_inbox.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <functional>

#include "core/async/clock.h"
#include "utils/content_decoding.h"

namespace pellbrook::devserver {
namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Writes the time at UTC+8, so the text carries the +08:00 offset whatever zone the machine is in.
std::string isoTime(const QDateTime& t) { return str(t.toOffsetFromUtc(8 * 3600).toString(Qt::ISODate)); }

// The messages earlier versions of this server handed every new account,
// whatever it had done: left out wherever they are still kept.
constexpr std::array<const char*, 5> kFormerWelcomeSet{"msg-reply-1", "msg-like-1", "msg-checkin-1", "welcome-1",
                                                       "welcome-2"};

// The learners who like a check-in when no account of this server did.
constexpr std::array<const char*, 4> kStudyPartners{"晚自习打卡", "软考冲刺中", "一次上岸", "晨光备考"};

// Entries that are no objects get an empty id, which matches nothing in the set, so they are kept.
bool fromFormerWelcomeSet(const Json& message) {
  const std::string id = message.is_object() ? message.value("id", std::string()) : std::string();
  return std::find(kFormerWelcomeSet.begin(), kFormerWelcomeSet.end(), id) != kFormerWelcomeSet.end();
}

}  // namespace

MessageInbox::MessageInbox(DevServer& server)
    : server_(server), file_(server.sharedStateFile(QStringLiteral("notifications"))) {
  Json& users = file_.data()["users"];
  if (!users.is_object()) users = Json::object();
  bool changed = false;
  for (auto& [userId, list] : users.items()) {
    if (!list.is_array()) continue;
    const auto before = list.size();
    // remove_if keeps the order of the remaining messages, so the list stays newest first.
    list.erase(std::remove_if(list.begin(), list.end(), fromFormerWelcomeSet), list.end());
    changed = changed || list.size() != before;
  }
  // Saves only when something was dropped; the counter set below reaches the disk with the next
  // save.
  if (changed) file_.save();
  if (!file_.data()["nextId"].is_number_integer()) file_.data()["nextId"] = 1;
}

// Makes an empty list for an unknown account, in memory only until something saves.
Json& MessageInbox::of(const QString& userId) {
  Json& list = file_.data()["users"][str(userId)];
  if (!list.is_array()) list = Json::array();
  return list;
}

void MessageInbox::post(const QString& userId, Json message) {
  Json& counter = file_.data()["nextId"];
  const qint64 n = counter.is_number_integer() ? counter.get<qint64>() : 1;
  counter = n + 1;
  // Overwrites whatever the caller put in these three fields. With nextId at 7 the message becomes
  // "msg-7" and the counter moves to 8.
  message["id"] = "msg-" + std::to_string(n);
  message["createTime"] = isoTime(AppClock::get().now());
  message["isRead"] = false;
  Json& list = of(userId);
  list.insert(list.begin(), std::move(message));
  file_.save();
}

std::string MessageInbox::questionTitle(const std::string& questionId) {
  const Json rows = server_.seedBank().rows("SELECT title FROM Question WHERE id = ?", {Json(questionId)});
  if (rows.empty()) return {};
  // Decodes before cutting, so the 60 characters are counted on the text shown and not on its
  // stored form. An unknown question gives an empty title, and the message is still posted.
  return str(decodeQuestionContent(QString::fromStdString(rows[0].value("title", std::string()))).left(60));
}

void MessageInbox::postReply(const QString& userId, const Reply& reply) {
  post(userId, Json{{"type", "reply"},
                    {"content", reply.replyText},
                    {"questionTitle", questionTitle(reply.questionId)},
                    {"questionId", reply.questionId},
                    {"userName", reply.from},
                    {"replyContent", reply.replyText},
                    {"parentContent", reply.repliedText},
                    {"targetType", "question"}});
}

void MessageInbox::postCommentLike(const QString& userId, const CommentLike& like) {
  post(userId, Json{{"type", "like"},
                    {"questionTitle", questionTitle(like.questionId)},
                    {"questionId", like.questionId},
                    {"userName", like.from},
                    {"commentContent", like.likedText},
                    {"targetType", "comment"}});
}

void MessageInbox::postCheckInLike(const QString& userId, const CheckInLike& like) {
  const Json subjects = server_.seedBank().rows("SELECT name FROM Subject WHERE id = ?", {Json(like.subjectId)});
  const std::string subject = subjects.empty() ? std::string() : subjects[0].value("name", std::string());
  // Without a known subject the title is the bare check-in text. When nobody is named, a hash of
  // subject and day picks the partner, so within one run the same check-in keeps the same name: a
  // hash of 10 gives 10 % 4 = 2, the third name.
  post(userId, Json{{"type", "dailyPracticeLike"},
                    {"questionTitle", subject.empty() ? std::string("每日打卡") : subject + " 每日打卡"},
                    {"userName", like.from.empty()
                                     ? std::string(kStudyPartners[std::hash<std::string>{}(like.subjectId + like.dayKey) %
                                                                  kStudyPartners.size()])
                                     : like.from},
                    {"commentContent", like.logText},
                    {"subjectId", like.subjectId},
                    {"dayKey", like.dayKey},
                    {"targetType", "dailyPractice"}});
}

}  // namespace pellbrook::devserver
