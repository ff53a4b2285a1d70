/*
 * Serves flash cards from decks held in the code and works out what to study from a growing list
 * of study logs. A posted batch is checked, stamped with the server's time and appended to that
 * list; the reading routes rebuild the latest rating of each card from it, so a card without a
 * rating is new and a rated one is due once its rest is over. No due date is stored, so a change
 * to the rest times also moves cards rated earlier. The constructor puts the kept state into shape
 * before a handler can read it.
 */
#include "routes/srs_routes.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <vector>

#include "core/async/clock.h"

namespace pellbrook::devserver {
namespace {

// Used when the request names no size, or one that is not a positive number.
constexpr int kDefaultPageSize = 20;
constexpr int kMaxPageSize = 100;
// A batch of a few hundred ratings at most.
constexpr qsizetype kBatchBodyBytes = 256 * 1024;

struct SampleCard {
  const char* front;
  const char* back;
};

// The order of `cards` matters: card ids are made from positions, and the kept logs refer to those
// ids.
struct SampleDeck {
  const char* id;
  std::vector<SampleCard> cards;
};

// "deck_3913008353" is "中国地理" and "deck_1789807471" "上海地理", as the
// app's dashboard names them.
const std::vector<SampleDeck>& sampleDecks() {
  static const std::vector<SampleDeck> decks = {
      {"deck_1",
       {{"中国面积最大的省级行政区是？", "新疆维吾尔自治区"},
        {"中国最长的河流是？", "长江"},
        {"中国海拔最高的山峰是？", "珠穆朗玛峰"},
        {"中国最大的淡水湖是？", "鄱阳湖"},
        {"秦岭—淮河一线大致是哪两种气候的分界？", "亚热带季风气候与温带季风气候"}}},
      {"deck_3913008353",
       {{"黄河发源于哪座山脉？", "巴颜喀拉山"},
        {"中国的四大高原是？", "青藏高原、内蒙古高原、黄土高原、云贵高原"},
        {"中国陆地面积约为多少？", "约 960 万平方千米"},
        {"中国最大的盆地是？", "塔里木盆地"}}},
      {"deck_1789807471",
       {{"上海的简称是？", "沪"},
        {"流经上海市区的主要河流是？", "黄浦江"},
        {"上海最大的岛屿是？", "崇明岛"}}},
      {"default",
       {{"地球自转一周约需多长时间？", "约 24 小时"},
        {"赤道的纬度是？", "0°"},
        {"世界上面积最大的大洋是？", "太平洋"}}},
  };
  return decks;
}

// The id is the deck id, a hyphen and the position counted from 1, so index 0 of "deck_1" becomes
// "deck_1-1". Putting a card in the middle of a deck would hand the ratings of the later cards to
// other questions; adding at the end does not. `index` must lie inside the deck.
Json cardJson(const SampleDeck& deck, std::size_t index) {
  const SampleCard& card = deck.cards[index];
  return Json{{"id", std::string(deck.id) + "-" + std::to_string(index + 1)},
              {"deckId", deck.id},
              {"front", card.front},
              {"back", card.back},
              {"imageUrl", nullptr},
              {"createdAt", "2026-01-01T00:00:00Z"}};
}

// How long a card rests after a rating: 忘记 comes back at once, 困难 after a
// day, 一般 after three, 简单 after a week.
qint64 restMs(int rating) {
  static constexpr qint64 kDay = 24LL * 3600 * 1000;
  switch (rating) {
    case 2: return kDay;
    case 3: return 3 * kDay;
    case 4: return 7 * kDay;
    // Rating 1 ends here: no rest, so the card is due from the moment it was rated.
    default: return 0;
  }
}

ServerReply badRequest(const QString& message) {
  return ServerReply::plain(Json{{"success", false}, {"message", message.toStdString()}}, 400);
}

// toInt() gives 0 for a missing or non-numeric value, so those fall back to 20 just as 0 and
// negative numbers do. An asked 500 is cut to 100.
int pageSizeOf(const ServerRequest& request, const char* key) {
  const int asked = request.query.queryItemValue(QString::fromLatin1(key)).toInt();
  return asked > 0 ? std::min(asked, kMaxPageSize) : kDefaultPageSize;
}

class SrsArea {
 public:
  // The handlers index "logs" without checking it, so a new or misshapen state is given an empty
  // array here. The entries inside an existing array are left as they are.
  explicit SrsArea(DevServer& server) : server_(server), state_(server.stateFile(QStringLiteral("srs"))) {
    if (!state_->data().is_object()) state_->data() = Json::object();
    if (!state_->data().contains("logs") || !state_->data()["logs"].is_array()) state_->data()["logs"] = Json::array();
  }

  void install() {
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/srs/review-cards"),
                  [this](const ServerRequest& r) { return reviewCards(r); });
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/srs/new-cards"),
                  [this](const ServerRequest& r) { return newCards(r); });
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/srs/stats"),
                  [this](const ServerRequest&) { return stats(); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/srs/study-logs/batch"),
                  [this](const ServerRequest& r) { return batch(r); }, kBatchBodyBytes);
  }

 private:
  struct LastRating {
    int rating = 0;
    qint64 atMs = 0;
  };

  // The pointer leads into the static deck list and stays valid while the server runs; an unknown
  // or empty id gives null, which callers must test.
  static const SampleDeck* deckOf(const QString& id) {
    for (const SampleDeck& deck : sampleDecks()) {
      if (QString::fromUtf8(deck.id) == id) return &deck;
    }
    return nullptr;
  }

  // Compares against ids built by cardJson() instead of taking the id apart, so the two cannot
  // drift: "deck_1-6" is unknown because that deck has five cards.
  static bool knownCard(const std::string& id) {
    for (const SampleDeck& deck : sampleDecks()) {
      for (std::size_t i = 0; i < deck.cards.size(); ++i) {
        if (cardJson(deck, i)["id"] == id) return true;
      }
    }
    return false;
  }

  // The latest rating of every card rated so far.
  std::map<std::string, LastRating> lastRatings() const {
    std::map<std::string, LastRating> last;
    // Logs are appended as they arrive, so a later one overwrites an earlier one for the same
    // card. The result rests on this order, not on comparing `atMs`.
    for (const Json& log : state_->data()["logs"]) {
      last[log["cardId"].get<std::string>()] = {log["rating"].get<int>(), log["atMs"].get<qint64>()};
    }
    return last;
  }

  // A card never rated is not due; it belongs to the new cards instead. The end of the rest counts
  // as due: a card rated 2 at time T is due from T + 86,400,000 ms on.
  bool due(const std::map<std::string, LastRating>& last, const std::string& id, qint64 nowMs) const {
    const auto it = last.find(id);
    return it != last.end() && it->second.atMs + restMs(it->second.rating) <= nowMs;
  }

  ServerReply reviewCards(const ServerRequest& request) {
    const SampleDeck* deck = deckOf(request.query.queryItemValue(QStringLiteral("deckId")));
    const int pageSize = pageSizeOf(request, "pageSize");
    const auto last = lastRatings();
    const qint64 now = AppClock::get().nowMs();
    Json cards = Json::array();
    // Testing `deck` first makes an unknown deck an empty, successful list. The size limits the
    // cards collected, not those looked at, so cards that are not due take up no room in the
    // answer. They come in deck order, not by how long they have been due.
    for (std::size_t i = 0; deck && i < deck->cards.size() && int(cards.size()) < pageSize; ++i) {
      Json card = cardJson(*deck, i);
      if (due(last, card["id"].get<std::string>(), now)) cards.push_back(std::move(card));
    }
    return ServerReply::plain(Json{{"success", true}, {"cards", cards}});
  }

  // Works like reviewCards(), but reads its size from "limit" and answers under "data" instead of
  // "cards".
  ServerReply newCards(const ServerRequest& request) {
    const SampleDeck* deck = deckOf(request.query.queryItemValue(QStringLiteral("deckId")));
    const int limit = pageSizeOf(request, "limit");
    const auto last = lastRatings();
    Json cards = Json::array();
    for (std::size_t i = 0; deck && i < deck->cards.size() && int(cards.size()) < limit; ++i) {
      Json card = cardJson(*deck, i);
      if (!last.contains(card["id"].get<std::string>())) cards.push_back(std::move(card));
    }
    return ServerReply::plain(Json{{"success", true}, {"data", cards}});
  }

  ServerReply stats() {
    // One reading of the clock serves the whole answer, so the day and the due cards are judged at
    // the same moment.
    const QDateTime now = AppClock::get().now();
    const QString today = shanghaiDayKey(now);
    const auto last = lastRatings();
    QSet<QString> studiedToday;
    QSet<QString> studyDays;
    qint64 secondsToday = 0;
    for (const Json& log : state_->data()["logs"]) {
      // Logs and the current time go through the same day key, which is what makes them comparable
      // here and in the streak below.
      const QString day = shanghaiDayKey(QDateTime::fromMSecsSinceEpoch(log["atMs"].get<qint64>(), QTimeZone::utc()));
      studyDays.insert(day);
      if (day != today) continue;
      // The set counts a card once however often it was rated today, while the study time of each
      // of those logs is added.
      studiedToday.insert(QString::fromStdString(log["cardId"].get<std::string>()));
      secondsToday += log["studyTime"].get<qint64>();
    }
    qint64 pending = 0;
    qint64 fresh = 0;
    // The pending and new figures cover all decks together, not a chosen one.
    for (const SampleDeck& deck : sampleDecks()) {
      for (std::size_t i = 0; i < deck.cards.size(); ++i) {
        const std::string id = cardJson(deck, i)["id"].get<std::string>();
        if (!last.contains(id)) ++fresh;
        else if (due(last, id, now.toMSecsSinceEpoch())) ++pending;
      }
    }
    // Days in a row with study, up to today (or up to yesterday while today has none yet).
    qint64 streak = 0;
    // Walks back until the first day without study. With logs yesterday and the day before but
    // none today, it starts at yesterday and gives 2; with none today or yesterday it gives 0.
    QDateTime day = now;
    if (!studyDays.contains(today)) day = day.addDays(-1);
    while (studyDays.contains(shanghaiDayKey(day))) {
      ++streak;
      day = day.addDays(-1);
    }
    // The study time is divided by 60 with the remainder dropped, so 119 becomes 1. The total
    // counts logs, so repeated ratings of one card add up.
    const Json data{{"todayStudyCount", studiedToday.size()},
                    {"todayStudyTime", secondsToday / 60},
                    {"pendingReviewCount", pending},
                    {"newCardCount", fresh},
                    {"totalStudyCount", state_->data()["logs"].size()},
                    {"streakDays", streak}};
    return ServerReply::plain(Json{{"success", true}, {"data", data}});
  }

  // A batch is taken whole or not at all: logs are gathered in `accepted`, and the state changes
  // only once the last has passed. A refused batch does not use up its key, so a corrected one may
  // come under the same key.
  ServerReply batch(const ServerRequest& request) {
    const Json& body = request.body;
    if (!body.is_object() || !body.contains("logs") || !body["logs"].is_array()) {
      return badRequest(QStringLiteral("logs 必须是数组"));
    }
    // A batch sent again under a key already taken (its first answer was lost)
    // is answered as before and not counted twice.
    const std::string key = request.header(QStringLiteral("Idempotency-Key")).trimmed().toStdString();
    const Json takenBefore = state_->data().value("takenBatchKeys", Json::array());
    if (!key.empty() && takenBefore.is_array() &&
        std::find(takenBefore.begin(), takenBefore.end(), Json(key)) != takenBefore.end()) {
      server_.log(QStringLiteral("记忆卡片: 重复的学习记录批次，已忽略"));
      return ServerReply::plain(Json{{"success", true}});
    }
    Json accepted = Json::array();
    // The whole batch gets the server's time. If it rates one card twice, the later entry in the
    // array decides.
    const qint64 now = AppClock::get().nowMs();
    for (const Json& log : body["logs"]) {
      // Each contains() must stand before the matching index, because reading a missing key of a
      // const Json with [] is undefined.
      const bool wellFormed = log.is_object() && log.contains("cardId") && log["cardId"].is_string() &&
                              log.contains("rating") && log["rating"].is_number_integer() &&
                              log.contains("studyTime") && log["studyTime"].is_number_integer();
      if (!wellFormed) return badRequest(QStringLiteral("学习记录格式错误"));
      const int rating = log["rating"].get<int>();
      if (rating < 1 || rating > 4 || log["studyTime"].get<qint64>() < 0) {
        return badRequest(QStringLiteral("学习记录格式错误"));
      }
      if (!knownCard(log["cardId"].get<std::string>())) return badRequest(QStringLiteral("卡片不存在"));
      accepted.push_back(Json{{"cardId", log["cardId"]},
                              {"rating", rating},
                              {"studyTime", log["studyTime"]},
                              {"atMs", now}});
    }
    // The entries are moved out, yet `accepted` keeps its length, which the log line below still
    // reports.
    for (Json& log : accepted) state_->data()["logs"].push_back(std::move(log));
    if (!key.empty()) {
      // Indexing creates the entry as null on first use, hence the check that turns it into an
      // array.
      Json& taken = state_->data()["takenBatchKeys"];
      if (!taken.is_array()) taken = Json::array();
      taken.push_back(key);
      // The newest keys are enough: a batch is sent again soon after, or not at all.
      constexpr std::size_t kKeptKeys = 1000;
      // New keys go to the end, so the oldest are dropped from the front: with 1001 keys the first
      // one goes.
      if (taken.size() > kKeptKeys) taken.erase(taken.begin(), taken.begin() + static_cast<long>(taken.size() - kKeptKeys));
    }
    // Logs and key are saved together. A key kept without its logs would make a resend be ignored
    // and the ratings lost.
    state_->save();
    server_.log(QStringLiteral("记忆卡片: 收到 %1 条学习记录").arg(accepted.size()));
    return ServerReply::plain(Json{{"success", true}});
  }

  // The routes capture `this`, and the area refers back to the server, so neither may go away
  // while requests are served.
  DevServer& server_;
  std::unique_ptr<StateFile> state_;
};

}  // namespace

// The area is handed to the server before its routes are installed, as their handlers point to it.
void installSrsRoutes(DevServer& server) { server.keep(std::make_unique<SrsArea>(server)).install(); }

}  // namespace pellbrook::devserver
