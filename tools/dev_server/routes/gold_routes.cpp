#include "routes/gold_routes.h"

#include <algorithm>

#include "account_store.h"
#include "gold_ledger.h"

namespace pellbrook::devserver {
namespace {

constexpr qint64 kDailyPunchReward = 10;
constexpr int kHistoryPageSize = 20;
constexpr int kMaxHistoryPageSize = 100;

class GoldArea {
 public:
  explicit GoldArea(DevServer& server)
      : server_(server), accounts_(server.shared<AccountStore>()), ledger_(server.shared<GoldLedger>()) {}

  void install() {
    accounts_.routeForCaller("POST", "/v1/gold/add-for-daily-punch", this, &GoldArea::addForDailyPunch);
    accounts_.routeForCaller("GET", "/v1/gold/history", this, &GoldArea::history);
  }

 private:
  ServerReply addForDailyPunch(const ServerRequest&, const Caller& caller) {
    const QString scene = QStringLiteral("daily_punch_reward");
    if (ledger_.hasEntryToday(caller.userId, scene)) {
      return ServerReply::ok(Json{{"awarded", false}, {"delta", 0}, {"currentGold", ledger_.balance(caller.userId)}});
    }
    const Json entry = ledger_.book(caller.userId, scene, QStringLiteral("每日在线奖励"), kDailyPunchReward);
    server_.log(QStringLiteral("金币 %1 +%2 (%3)").arg(caller.userId).arg(kDailyPunchReward).arg(scene));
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
    const int pageSize = asked > 0 ? std::min(asked, kMaxHistoryPageSize) : kHistoryPageSize;
    const Json all = ledger_.entries(caller.userId);
    Json items = Json::array();
    const qint64 first = qint64(pageIndex) * pageSize;
    for (qint64 i = first; i < first + pageSize && i < qint64(all.size()); ++i) {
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

void installGoldRoutes(DevServer& server) { server.keep(std::make_unique<GoldArea>(server)).install(); }

}  // namespace pellbrook::devserver
