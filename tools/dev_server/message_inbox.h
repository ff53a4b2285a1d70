#pragma once

#include <QString>

#include "dev_server.h"

namespace pellbrook::devserver {

// Every account's messages, newest first, kept in "notifications.json": what
// other learners did with what the account wrote (a reply to its comment, a
// like of its comment or of its daily check-in). An account starts with
// none; the areas post one when it happens. One per server (`DevServer::shared`).
class MessageInbox {
 public:
  explicit MessageInbox(DevServer& server);

  // The account's messages (the file's own list: changes stay once saved).
  Json& of(const QString& userId);
  void save() const { file_.save(); }

  // Puts `message` first in the account's list, unread, with an id and the
  // time now, and saves.
  void post(const QString& userId, Json message);

  // The messages of each kind, as the app reads them.
  struct Reply {
    std::string questionId;
    std::string from;         // who replied
    std::string replyText;
    std::string repliedText;  // the account's comment
  };
  void postReply(const QString& userId, const Reply& reply);
  struct CommentLike {
    std::string questionId;
    std::string from;
    std::string likedText;
  };
  void postCommentLike(const QString& userId, const CommentLike& like);
  struct CheckInLike {
    std::string subjectId;
    std::string dayKey;
    std::string from;     // "": one of the study partners of this server
    std::string logText;  // what the account's check-in log says
  };
  void postCheckInLike(const QString& userId, const CheckInLike& like);

 private:
  // A question's title as the list shows it (its first 60 characters).
  std::string questionTitle(const std::string& questionId);

  DevServer& server_;
  StateFile& file_;
};

}  // namespace pellbrook::devserver
