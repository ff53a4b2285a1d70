/*
 * Answers the comment endpoints of a test API server from one in-memory store, `threads`, which
 * the posting, liking and deleting handlers change and the two listing handlers read. Handlers
 * look at the switches when a request arrives, so a test can flip them between calls; `offline` is
 * checked first and wins over the others. New entries, whether posted or seeded by a test, go
 * through `add`, which hands out the ids that the sorting of the poster's own comments relies on.
 */
#include "support/comment_server.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/practice_session_fixture.h"

namespace pellbrook::test {

// The handlers capture `this`, so the object must stay alive and in place for as long as the
// server may call them.
CommentServer::CommentServer(TestApiServer& s) : server(s) {
  server.on("POST", "/v1/comments/List", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (refuseList) return refused("评论加载失败");
    const QString questionId = toQString(r.body.value("ObjectId", std::string()));
    // A question without a thread gets an empty array, and one without a listed delay gets 0.
    return ScriptedReply::ok(threads.value(questionId, Json::array())).delayed(listDelayMs.value(questionId));
  });
  server.on("POST", "/v1/comments/CreatePC", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    // Checked before `refusal`, so the HTTP status wins when both are set.
    if (missingStatus) return ScriptedReply::plain(Json{{"error", "not found"}}, missingStatus);
    if (!refusal.isEmpty()) return refused(refusal.toUtf8().constData());
    const QString questionId = toQString(r.body.value("ObjectId", std::string()));
    const QString id = add(questionId, toQString(r.body.value("Content", std::string())), 0,
                           QStringLiteral("2024-06-01T09:00:00"), {}, posterId, posterName);
    // `add` leaves the subject out, so it is put on the entry just appended.
    threads[questionId].back()["SubjectId"] = r.body.value("SubjectId", Json());
    return ScriptedReply::ok(Json{{"id", toStd(id)}});
  });
  server.on("POST", "/v1/comments/:id/replies", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (!refusal.isEmpty()) return refused(refusal.toUtf8().constData());
    const QString parent = r.param(QStringLiteral("id"));
    // A reply joins the same flat list as its parent and is told apart by `parentId` alone; it
    // carries no `SubjectId`.
    const QString id = add(toQString(r.body.value("objectId", std::string())),
                           toQString(r.body.value("content", std::string())), 0,
                           QStringLiteral("2024-06-01T09:30:00"), parent, posterId, posterName);
    return ScriptedReply::ok(Json{{"id", toStd(id)}});
  });
  server.on("GET", "/v1/comments/my-comments", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (refuseMine) return refused("获取我的评论失败");
    const Json subject(toStd(r.query.queryItemValue(QStringLiteral("subjectId"))));
    std::vector<Json> found;
    for (const Json& list : threads) {
      for (const Json& e : list) {
        const Json named = e.value("SubjectId", Json());
        // An entry without a subject matches whichever one is asked for, which covers replies and
        // seeded entries.
        if (e["UserId"] == toStd(posterId) && (named.is_null() || named == subject)) found.push_back(e);
      }
    }
    // Oldest first, as they were written ("c1", "c2", ...), whatever the threads' order.
    const auto number = [](const Json& e) { return std::stoi(e["id"].get<std::string>().substr(1)); };
    // Compares numbers because as text "c10" would come before "c2"; ids must therefore be one
    // character followed by digits.
    std::sort(found.begin(), found.end(), [&](const Json& a, const Json& b) { return number(a) < number(b); });
    return ScriptedReply::ok(Json(found));
  });
  server.on("POST", "/v1/comments/LikeNew", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (!refusal.isEmpty()) return refused(refusal.toUtf8().constData());
    const QString id = toQString(r.body.value("CommentId", std::string()));
    // An unknown id changes nothing and still gets a success reply.
    for (Json& list : threads) {
      for (Json& e : list) {
        if (e["id"] == toStd(id)) e["like"] = e.value("like", 0) + 1;
      }
    }
    return ScriptedReply::ok(Json::object());
  });
  server.on("POST", "/v1/comments/:id/delete", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (!refusal.isEmpty()) return refused(refusal.toUtf8().constData());
    const std::string id = toStd(r.param(QStringLiteral("id")));
    for (Json& list : threads) {
      // Starting from an array keeps an emptied thread a list, not null. Replies to the deleted
      // comment stay.
      Json kept = Json::array();
      for (const Json& e : list) {
        if (e["id"] != id) kept.push_back(e);
      }
      list = kept;
    }
    return ScriptedReply::ok(Json::object());
  });
}

// The counter only goes up, so a deleted comment's id is not handed out again.
QString CommentServer::add(const QString& questionId, const QString& content, int like, const QString& createTime,
                           const QString& parentId, const QString& userId, const QString& userName) {
  const QString id = QStringLiteral("c%1").arg(nextId_++);
  Json& list = threads[questionId];
  // Looking up a new question inserts a null value, which becomes an array here.
  if (!list.is_array()) list = Json::array();
  list.push_back(Json{{"id", toStd(id)},
                      {"content", toStd(content)},
                      {"UserId", toStd(userId)},
                      {"userName", toStd(userName)},
                      {"ObjectId", toStd(questionId)},
                      {"like", like},
                      {"createTime", toStd(createTime)},
                      {"replyCount", 0},
                      {"parentId", parentId.isEmpty() ? Json(nullptr) : Json(toStd(parentId))}});
  return id;
}

// The pointer leads into `threads`, so use it before the lists change again; nullptr means no such
// id.
const Json* CommentServer::find(const QString& commentId) const {
  for (const Json& list : threads) {
    for (const Json& e : list) {
      if (e["id"] == toStd(commentId)) return &e;
    }
  }
  return nullptr;
}

}  // namespace pellbrook::test
