/*
 * Counts, pages and marks the caller's notifications. Each route goes through withList, which
 * checks access, fetches the caller's own list from the shared inbox and passes it by reference to
 * the handler. A handler that changes the list therefore changes the inbox, and must save it
 * afterwards, as markRead does.
 */
#include "routes/home_routes.h"

#include <algorithm>

#include "message_inbox.h"

namespace pellbrook::devserver {
namespace {

constexpr int kMessagePage = 20;

class HomeArea {
 public:
  explicit HomeArea(DevServer& server) : server_(server), inbox_(server.shared<MessageInbox>()) {}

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

  // The caller's messages, newest first: none until another learner replies
  // to or likes something the account did.
  ServerReply withList(const ServerRequest& r, Handler handler) {
    // The check yields either a finished refusal or the Caller, so the user id can be read only
    // after the refusal has been ruled out.
    auto access = server_.checkAccess(r);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    return (this->*handler)(r, inbox_.of(std::get<Caller>(access).userId));
  }

  ServerReply unreadCount(const ServerRequest&, Json& list) {
    int unread = 0;
    for (const Json& n : list) {
      // A message without the flag counts as unread.
      if (!n.value("isRead", false)) ++unread;
    }
    return ServerReply::ok(Json{{"count", unread}});
  }

  ServerReply messages(const ServerRequest& r, Json& list) {
    const Json& body = r.body.is_object() ? r.body : Json::object();
    // Pages count from 1. A value that is not a whole number falls back to the default, and 0 or a
    // negative page becomes 1.
    const int page = std::max(1, body.value("page", Json(1)).is_number_integer() ? body.value("page", 1) : 1);
    const int size = std::clamp(
        body.value("pageSize", Json(kMessagePage)).is_number_integer() ? body.value("pageSize", kMessagePage)
                                                                       : kMessagePage,
        1, 100);
    Json shown = Json::array();
    // Page 2 with size 20 shows indexes 20 to 39; a page past the end gives an empty list, while
    // `total` still tells the full length.
    for (std::size_t i = std::size_t(page - 1) * size; i < list.size() && i < std::size_t(page) * size; ++i) {
      shown.push_back(list[i]);
    }
    return ServerReply::ok(Json{{"messages", shown}, {"total", list.size()}});
  }

  // The messages named in `ids`; without `ids` (the older request), all of them.
  ServerReply markRead(const ServerRequest& r, Json& list) {
    // An `ids` that is not an array also means all messages, whereas an empty array matches none.
    const Json ids = r.body.is_object() ? r.body.value("ids", Json()) : Json();
    for (Json& n : list) {
      if (!ids.is_array() || std::find(ids.begin(), ids.end(), n.value("id", Json())) != ids.end()) {
        n["isRead"] = true;
      }
    }
    inbox_.save();
    return ServerReply::ok();
  }

  DevServer& server_;
  MessageInbox& inbox_;
};

}  // namespace

// The routes capture the area's `this`, so the server has to keep the object.
void installHomeRoutes(DevServer& server) { server.keep(std::make_unique<HomeArea>(server)).install(); }

}  // namespace pellbrook::devserver
