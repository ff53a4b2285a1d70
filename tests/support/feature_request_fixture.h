/*
 * Scripts the feature-request routes so that they answer from plain members, which the handlers
 * read at request time: a test changes the server's behaviour by editing those members between
 * calls. SetUp stores a guest session, builds the container around the base fixture's client and
 * then registers the routes. A test usually goes on with seed() and, where the caller matters,
 * restoreUser(). Votes and comments sent through the client change the same records that the list
 * and detail routes return, so their effect shows in later reads.
 */
#pragma once

// A test server's feature-request area kept in memory (requests, votes,
// comments) with scripted delays and failures, and a container whose
// feature-request wrapper talks to it.

#include <QString>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <vector>

#include "core/json/json.h"
#include "core/state/container.h"
#include "support/api_service.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {

class FeatureRequestFixture : public ApiTestFixture {
 public:
  enum class Caller { nobody, guest, member };

 protected:
  static inline const QString kList = QStringLiteral("/v1/featurerequest");
  static inline const QString kDetail = QStringLiteral("/v1/featurerequest/detail");
  static inline const QString kVote = QStringLiteral("/v1/featurerequest/vote");
  static inline const QString kComments = QStringLiteral("/v1/featurerequest/comment/list");
  static inline const QString kComment = QStringLiteral("/v1/featurerequest/comment/create");
  static inline const QString kCreate = QStringLiteral("/v1/featurerequest/create");

  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/true);
    // The provider overrides capture this plain pointer, so it has to stay valid while the
    // container may still build a service; TearDown therefore drops the container before the base
    // fixture's own teardown.
    ApiClient* c = client.get();
    server->on("GET", "/v1/auth/user", [](const RecordedRequest&) { return ScriptedReply::ok(memberJson()); });
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        featureRequestApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<FeatureRequestApiService>(*c); }),
        authApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AuthApiService>(*c); }),
        currentUserWithoutAnalytics()});
    scriptArea();
  }
  void TearDown() override {
    container.reset();
    ApiTestFixture::TearDown();
  }

  static Json memberJson() { return Json{{"id", "u1"}, {"nickname", "小青"}, {"phone", "13800138000"}}; }
  // The user restored from a stored member session, or nobody (no session at all).
  void restoreUser(bool member) { restoreUser(member ? Caller::member : Caller::nobody); }
  // A guest session holds a user record too, but is no member's account.
  void restoreUser(Caller caller) {
    // True for a guest as well: it says that a user record is stored. Only the flag given to
    // storeTokens tells guest and member apart, and the last check expects signedIn() for both.
    const bool member = caller != Caller::nobody;
    if (member) {
      storeTokens(server->issueTokens(), /*guest=*/caller == Caller::guest);
      prefs->setString(QStringLiteral("user_data"), QString::fromStdString(memberJson().dump()));
    } else {
      test::waitFor(SecureStorageService::clearTokens());
      prefs->remove(QStringLiteral("user_data"));
    }
    // Tokens and user record are settled before this read because the user is restored from them.
    // Restoring may end later than the read, hence the wait. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    auto user = container->read(currentUserProvider);
    ASSERT_TRUE(waitUntil([&] { return user->restored(); }));
    ASSERT_EQ(user->signedIn(), member);
  }

  // Without `voted` the record carries a null "hasVoted", which the vote route treats as not voted
  // yet. The other fields are fixed, so records differ only in id, title, votes and that flag.
  static Json record(const QString& id, qint64 votes = 0, std::optional<bool> voted = std::nullopt) {
    return Json{{"id", toStd(id)},          {"title", toStd("需求 " + id)}, {"description", "描述"},
                {"status", 1},              {"userId", "u9"},               {"userName", "小青"},
                {"userAvatar", ""},         {"voteCount", votes},           {"commentCount", 0},
                {"viewCount", 3},           {"tags", "界面,优化"},          {"priority", 0},
                {"isTop", false},           {"createTime", "2024-05-01T08:05:00"},
                {"hasVoted", voted ? Json(*voted) : Json(nullptr)}};
  }
  // `count` requests "<prefix>1".."<prefix>count" in the wall's order.
  void seed(int count, const QString& prefix = QStringLiteral("r")) {
    // Replaces the requests but leaves `comments` alone; seed(3) gives r1, r2, r3.
    requests.clear();
    for (int i = 1; i <= count; ++i) requests.push_back(record(prefix + QString::number(i)));
  }
  // The pointer goes into `requests`, so handlers can change the record in place. It is good only
  // until the vector is refilled or grows; null means no such id.
  Json* find(const QString& id) {
    for (Json& r : requests) {
      if (QString::fromStdString(r["id"].get<std::string>()) == id) return &r;
    }
    return nullptr;
  }
  // The ids of one page as the server lists it for `sortBy` ("new" lists newest first).
  std::vector<Json> page(int index, const QString& sortBy) {
    // Works on a copy, so reversing for "new" does not disturb the stored order.
    std::vector<Json> ordered = requests;
    if (sortBy == QLatin1String("new")) std::reverse(ordered.begin(), ordered.end());
    std::vector<Json> out;
    // Pages count from 1 and hold 20 records: with 45 requests, page 3 gives indexes 40 to 44 and
    // page 4 is empty.
    for (int i = (index - 1) * 20; i < index * 20 && i < static_cast<int>(ordered.size()); ++i) out.push_back(ordered[i]);
    return out;
  }

  void scriptArea() {
    server->on("POST", kList, [this](const RecordedRequest& r) {
      const int index = r.body.value("PageIndex", 0);
      const QString sortBy = QString::fromStdString(r.body.value("SortBy", std::string()));
      // The delay is taken off the queue before the refusal check, so a refused page uses up an
      // entry too. With {200, 0} the first request is delayed by 200, the second and later ones by
      // nothing.
      const int delay = listDelays.empty() ? 0 : listDelays.front();
      if (!listDelays.empty()) listDelays.pop_front();
      if (failingPages.count(index)) return ScriptedReply::refuse(QStringLiteral("服务繁忙")).delayed(delay);
      Json list = Json::array();
      for (Json& item : page(index, sortBy)) list.push_back(item);
      return ScriptedReply::ok(list).delayed(delay);
    });
    server->on("POST", kDetail, [this](const RecordedRequest& r) {
      Json* found = find(QString::fromStdString(r.body.value("RequestId", std::string())));
      if (!found) return ScriptedReply::refuse(QStringLiteral("需求不存在"));
      return ScriptedReply::ok(*found);
    });
    server->on("POST", kVote, [this](const RecordedRequest& r) {
      // Each vote uses up one entry, and an empty queue accepts: {true} refuses the first vote and
      // takes the rest. A refusal returns before the record is touched, so flag and count keep
      // their values.
      const bool fail = !voteFailures.empty() && voteFailures.front();
      if (!voteFailures.empty()) voteFailures.pop_front();
      if (fail) return ScriptedReply::refuse(QStringLiteral("投票太频繁")).delayed(voteDelayMs);
      if (Json* found = find(QString::fromStdString(r.body.value("RequestId", std::string())))) {
        // A vote is a toggle: null or false becomes true and adds one, true becomes false and
        // takes one away. From 4 votes and null, two calls give 5 and then 4 again. An unknown id
        // changes nothing and is still answered with success.
        const bool voted = !(*found)["hasVoted"].is_boolean() || !(*found)["hasVoted"].get<bool>();
        (*found)["hasVoted"] = voted;
        (*found)["voteCount"] = (*found)["voteCount"].get<qint64>() + (voted ? 1 : -1);
      }
      return ScriptedReply::ok().delayed(voteDelayMs);
    });
    server->on("POST", kComments, [this](const RecordedRequest& r) {
      const std::string id = r.body.value("RequestId", std::string());
      Json list = Json::array();
      // Indexing the map creates an empty entry for an id without comments, so the reply is then
      // an empty list and not a refusal.
      for (const Json& c : comments[id]) list.push_back(c);
      return ScriptedReply::ok(list);
    });
    server->on("POST", kComment, [this](const RecordedRequest& r) {
      if (!commentRefusal.isEmpty()) return ScriptedReply::refuse(commentRefusal);
      const std::string id = r.body.value("RequestId", std::string());
      // The id comes from the size before the push, so the first comment is "c1". Numbering starts
      // afresh for each request, which makes these ids unique only within one request.
      comments[id].push_back(Json{{"id", "c" + std::to_string(comments[id].size() + 1)}, {"requestId", id},
                                  {"userId", "u1"}, {"userName", "我"}, {"userAvatar", ""},
                                  {"content", r.body.value("Content", std::string())}, {"parentId", nullptr},
                                  {"replyToUserName", nullptr}, {"createTime", "2024-05-03T10:00:00"}});
      // Keeps the record's count in step with the stored comments. The comment itself is stored
      // even when no request has this id.
      if (Json* found = find(QString::fromStdString(id))) {
        (*found)["commentCount"] = (*found)["commentCount"].get<qint64>() + 1;
      }
      return ScriptedReply::ok().delayed(commentDelayMs);
    });
    // Accepting a request does not add it to `requests`; a test that wants it listed afterwards
    // has to push the record itself.
    server->on("POST", kCreate, [this](const RecordedRequest&) {
      if (!createRefusal.isEmpty()) return ScriptedReply::refuse(createRefusal);
      return ScriptedReply::ok();
    });
  }

  std::shared_ptr<state::Container> container;
  std::vector<Json> requests;
  std::map<std::string, std::vector<Json>> comments;
  std::deque<int> listDelays;     // one per list request, in order; none: at once
  std::set<int> failingPages;     // list pages refused
  std::deque<bool> voteFailures;  // one per vote, in order (true: refused); none: accepted
  int voteDelayMs = 0;
  int commentDelayMs = 0;
  // For both refusal texts, empty means accepted; any other text refuses every such call until it
  // is cleared.
  QString commentRefusal;
  QString createRefusal;
};

}  // namespace pellbrook::test
