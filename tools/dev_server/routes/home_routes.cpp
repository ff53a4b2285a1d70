#include "routes/home_routes.h"

#include <QDateTime>

#include <algorithm>

#include "core/async/clock.h"
#include "utils/content_decoding.h"

namespace pellbrook::devserver {
namespace {

constexpr int kMessagePage = 20;

std::string str(const QString& s) { return s.toStdString(); }

std::string isoTime(const QDateTime& t) { return str(t.toOffsetFromUtc(8 * 3600).toString(Qt::ISODate)); }

// What a new account finds in its message list: a reply, a comment like and
// a check-in like (unread), and two welcome notes from the team (read).
Json welcomeMessages(DevServer& server) {
  const QDateTime now = AppClock::get().now();
  const Json questions = server.seedBank().rows(
      "SELECT id, title FROM Question WHERE subjectid = ? ORDER BY orderNum, id LIMIT 2", {Json("sub-rs")});
  auto question = [&](std::size_t i, const char* key) {
    if (i >= questions.size()) return std::string();
    std::string value = questions[i].value(key, std::string());
    if (std::string(key) == "title") value = str(decodeQuestionContent(QString::fromStdString(value)).left(60));
    return value;
  };
  Json list = Json::array();
  list.push_back(Json{{"id", "msg-reply-1"},
                      {"type", "reply"},
                      {"content", "B 选项混淆了进程与线程的调度单位。"},
                      {"questionTitle", question(0, "title")},
                      {"questionId", question(0, "id")},
                      {"userName", "青岚助教"},
                      {"createTime", isoTime(now.addSecs(-12 * 60))},
                      {"isRead", false},
                      {"replyContent", "B 选项混淆了进程与线程的调度单位，建议回看第二章的进程管理。"},
                      {"parentContent", "这道题的 B 选项为什么不对？"},
                      {"targetType", "question"}});
  list.push_back(Json{{"id", "msg-like-1"},
                      {"type", "like"},
                      {"questionTitle", question(1, "title")},
                      {"questionId", question(1, "id")},
                      {"userName", "软考冲刺中"},
                      {"createTime", isoTime(now.addSecs(-3 * 3600))},
                      {"isRead", false},
                      {"commentContent", "画一下状态转换图就清楚了：就绪、运行、阻塞三态之间的转换条件要记牢。"},
                      {"targetType", "comment"}});
  list.push_back(Json{{"id", "msg-checkin-1"},
                      {"type", "dailyPracticeLike"},
                      {"questionTitle", "软件设计师 每日打卡"},
                      {"userName", "晚自习打卡"},
                      {"createTime", isoTime(now.addSecs(-26 * 3600))},
                      {"isRead", false},
                      {"commentContent", "今天 20 题全对，连续打卡第 7 天！"},
                      {"subjectId", "sub-rs"},
                      {"dayKey", str(shanghaiDayKey(now.addDays(-1)))},
                      {"targetType", "dailyPractice"}});
  list.push_back(Json{{"id", "welcome-1"},
                      {"type", "reply"},
                      {"questionTitle", "每日打卡送金币"},
                      {"userName", "青岚题库"},
                      {"createTime", isoTime(now.addDays(-3))},
                      {"isRead", true},
                      {"replyContent", "欢迎使用青岚题库！每天完成打卡即可领取金币。"}});
  list.push_back(Json{{"id", "welcome-2"},
                      {"type", "reply"},
                      {"questionTitle", "题库已更新至最新考纲"},
                      {"userName", "青岚题库"},
                      {"createTime", isoTime(now.addDays(-10))},
                      {"isRead", true},
                      {"replyContent", "题库已按最新考纲更新，祝你备考顺利。"}});
  return list;
}

class HomeArea {
 public:
  explicit HomeArea(DevServer& server)
      : server_(server), notifications_(server.sharedStateFile(QStringLiteral("notifications"))) {}

  void install() {
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/notifications/unread-count"),
                  [this](const ServerRequest& r) { return withList(r, &HomeArea::unreadCount); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/notifications/GetMessages"),
                  [this](const ServerRequest& r) { return withList(r, &HomeArea::messages); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/notifications/MarkMessagesAsRead"),
                  [this](const ServerRequest& r) { return withList(r, &HomeArea::markRead); });
  }

 private:
  using Handler = ServerReply (HomeArea::*)(const ServerRequest&, Json&);

  // The caller's messages, newest first; a new account (or one kept in the
  // old shape without senders) gets the welcome set.
  ServerReply withList(const ServerRequest& r, Handler handler) {
    auto access = server_.checkAccess(r);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    Json& users = notifications_.data()["users"];
    if (!users.is_object()) users = Json::object();
    Json& list = users[std::get<Caller>(access).userId.toStdString()];
    const bool oldShape = list.is_array() && !list.empty() && !list.front().contains("userName");
    if (!list.is_array() || oldShape) {
      list = welcomeMessages(server_);
      notifications_.save();
    }
    return (this->*handler)(r, list);
  }

  ServerReply unreadCount(const ServerRequest&, Json& list) {
    int unread = 0;
    for (const Json& n : list) {
      if (!n.value("isRead", false)) ++unread;
    }
    return ServerReply::ok(Json{{"count", unread}});
  }

  ServerReply messages(const ServerRequest& r, Json& list) {
    const Json& body = r.body.is_object() ? r.body : Json::object();
    const int page = std::max(1, body.value("page", Json(1)).is_number_integer() ? body.value("page", 1) : 1);
    const int size = std::clamp(
        body.value("pageSize", Json(kMessagePage)).is_number_integer() ? body.value("pageSize", kMessagePage)
                                                                       : kMessagePage,
        1, 100);
    Json shown = Json::array();
    for (std::size_t i = std::size_t(page - 1) * size; i < list.size() && i < std::size_t(page) * size; ++i) {
      shown.push_back(list[i]);
    }
    return ServerReply::ok(Json{{"messages", shown}, {"total", list.size()}});
  }

  ServerReply markRead(const ServerRequest&, Json& list) {
    for (Json& n : list) n["isRead"] = true;
    notifications_.save();
    return ServerReply::ok();
  }

  DevServer& server_;
  StateFile& notifications_;
};

}  // namespace

void installHomeRoutes(DevServer& server) { server.keep(std::make_unique<HomeArea>(server)).install(); }

}  // namespace pellbrook::devserver
