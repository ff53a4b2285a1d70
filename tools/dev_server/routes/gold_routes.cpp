/*
 * Pays gold rewards and pages through the caller's ledger. The three reward routes differ only in
 * the Reward they hand to claim(), which asks the ledger whether the scene was already booked
 * today and books it if not. The ledger holds the balance and the entries; nothing is kept here.
 */
#include "routes/gold_routes.h"

#include <algorithm>

#include "account_store.h"
#include "gold_ledger.h"

namespace pellbrook::devserver {
namespace {

// The rewards: scene, title, amount; each once per Asia/Shanghai day.
struct Reward {
  // The scene is the key that the once-a-day check looks up, so two rewards must not share one.
  const char* scene;
  const char* title;
  qint64 amount;
};
constexpr Reward kDailyPunch{"daily_punch_reward", "每日在线奖励", 10};
constexpr Reward kComment{"comment_reward", "评论奖励", 50};
constexpr Reward kDouyin{"douyin_reward", "抖音关注奖励", 50};
constexpr int kHistoryPageSize = 20;
constexpr int kMaxHistoryPageSize = 100;

class GoldArea {
 public:
  explicit GoldArea(DevServer& server)
      : server_(server), accounts_(server.shared<AccountStore>()), ledger_(server.shared<GoldLedger>()) {}

  void install() {
    accounts_.routeForCaller("POST", "/v1/gold/add-for-daily-punch", this, &GoldArea::addForDailyPunch);
    accounts_.routeForCaller("POST", "/v1/gold/add-for-comment", this, &GoldArea::addForComment);
    accounts_.routeForCaller("POST", "/v1/gold/add-for-douyin", this, &GoldArea::addForDouyin);
    accounts_.routeForCaller("GET", "/v1/gold/history", this, &GoldArea::history);
  }

 private:
  ServerReply addForDailyPunch(const ServerRequest&, const Caller& caller) { return claim(caller, kDailyPunch); }
  ServerReply addForComment(const ServerRequest&, const Caller& caller) { return claim(caller, kComment); }
  ServerReply addForDouyin(const ServerRequest&, const Caller& caller) { return claim(caller, kDouyin); }

  // The check has to come before the booking, as book() is what makes later claims that day find
  // an entry. A repeated claim is a normal answer with a delta of 0, not an error.
  ServerReply claim(const Caller& caller, const Reward& reward) {
    const QString scene = QString::fromLatin1(reward.scene);
    if (ledger_.hasEntryToday(caller.userId, scene)) {
      return ServerReply::ok(Json{{"awarded", false}, {"delta", 0}, {"currentGold", ledger_.balance(caller.userId)}});
    }
    const Json entry = ledger_.book(caller.userId, scene, QString::fromUtf8(reward.title), reward.amount);
    server_.log(QStringLiteral("金币 %1 +%2 (%3)").arg(caller.userId).arg(reward.amount).arg(scene));
    return ServerReply::ok(Json{{"awarded", true},
                                {"delta", entry["delta"]},
                                {"currentGold", entry["balanceAfter"]},
                                {"historyId", entry["id"]},
                                {"scene", entry["scene"]}});
  }

  // Newest first, `pageIndex` from 0.
  ServerReply history(const ServerRequest& request, const Caller& caller) {
    const QUrlQuery& query = request.query;
    const int pageIndex = std::max(0, query.queryItemValue(QStringLiteral("pageIndex")).toInt());
    const int asked = query.queryItemValue(QStringLiteral("pageSize")).toInt();
    // A missing, zero, negative or unreadable size gives 20, and 500 is cut to 100.
    const int pageSize = asked > 0 ? std::min(asked, kMaxHistoryPageSize) : kHistoryPageSize;
    const Json all = ledger_.entries(caller.userId);
    Json items = Json::array();
    // Computed in 64 bits, since a large page index times the page size can pass the range of int.
    const qint64 first = qint64(pageIndex) * pageSize;
    for (qint64 i = first; i < first + pageSize && i < qint64(all.size()); ++i) {
      // Entries are read from the end. With 45 entries and pages of 20, page 2 has `first` 40 and
      // reads indexes 4 down to 0; 40 + 20 is not below 45, so `hasMore` is false.
      items.push_back(all[all.size() - 1 - std::size_t(i)]);
    }
    const bool hasMore = first + pageSize < qint64(all.size());
    return ServerReply::ok(
        Json{{"items", items}, {"hasMore", hasMore}, {"pageIndex", pageIndex}, {"pageSize", pageSize}});
  }

  DevServer& server_;
  AccountStore& accounts_;
  GoldLedger& ledger_;
};

}  // namespace

// The server keeps the area because the routes are bound to its address.
void installGoldRoutes(DevServer& server) { server.keep(std::make_unique<GoldArea>(server)).install(); }

}  // namespace pellbrook::devserver
