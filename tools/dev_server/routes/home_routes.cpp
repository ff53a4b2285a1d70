#include "routes/home_routes.h"


namespace pellbrook::devserver {
namespace {

// What a new account finds in its message list.
Json welcomeNotifications() {
  Json list = Json::array();
  const char* titles[] = {"欢迎使用青岚题库", "每日打卡送金币", "题库已更新至最新考纲"};
  int id = 1;
  for (const char* title : titles) {
    list.push_back(Json{{"id", "welcome-" + std::to_string(id++)}, {"title", title}, {"isRead", false}});
  }
  return list;
}

class HomeArea {
 public:
  explicit HomeArea(DevServer& server)
      : server_(server), notifications_(server.sharedStateFile(QStringLiteral("notifications"))) {}

  void install() {
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/notifications/unread-count"),
                  [this](const ServerRequest& r) { return unreadCount(r); });
  }

 private:
  ServerReply unreadCount(const ServerRequest& r) {
    auto access = server_.checkAccess(r);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    Json& users = notifications_.data()["users"];
    if (!users.is_object()) users = Json::object();
    Json& list = users[std::get<Caller>(access).userId.toStdString()];
    if (!list.is_array()) {
      list = welcomeNotifications();
      notifications_.save();
    }
    int unread = 0;
    for (const Json& n : list) {
      if (!n.value("isRead", false)) ++unread;
    }
    return ServerReply::ok(Json{{"count", unread}});
  }

  DevServer& server_;
  StateFile& notifications_;
};

}  // namespace

void installHomeRoutes(DevServer& server) { server.keep(std::make_unique<HomeArea>(server)).install(); }

}  // namespace pellbrook::devserver
