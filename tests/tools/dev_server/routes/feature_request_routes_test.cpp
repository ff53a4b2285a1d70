/*
 * Drives the feature request wall over plain JSON posts: listing, detail, voting, commenting and
 * creating. Small helpers read one page, the whole wall or one request, and member() switches the
 * caller, so a test can compare how the same request looks to different users. Counters are
 * compared with values read at the start of the test, not with fixed numbers. The tests also cover
 * what guests are refused, whether a new request is shown before approval, and refusals injected
 * through the fixture's server.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/dev_server_fixture.h"

namespace pellbrook {
namespace {

const QString kList = QStringLiteral("/v1/featurerequest");
const QString kDetail = QStringLiteral("/v1/featurerequest/detail");
const QString kVote = QStringLiteral("/v1/featurerequest/vote");
const QString kComments = QStringLiteral("/v1/featurerequest/comment/list");
const QString kComment = QStringLiteral("/v1/featurerequest/comment/create");
const QString kCreate = QStringLiteral("/v1/featurerequest/create");

class FeatureRequestRoutesTest : public test::DevServerTest {
 protected:
  Json page(int index, const char* sortBy) {
    // A null Status sets no status filter, and the list still leaves out requests under review;
    // those are asked for with Status 0.
    const Json reply = post(kList, Json{{"PageIndex", index}, {"PageSize", 20}, {"Status", nullptr}, {"SortBy", sortBy}});
    EXPECT_EQ(reply["success"], true) << reply.dump();
    return reply["data"];
  }
  std::vector<Json> wall(const char* sortBy) {
    std::vector<Json> all;
    // Reads on until a page has fewer than 20 entries. The limit of five pages ends the loop even
    // if the server kept returning full ones.
    for (int i = 1; i <= 5; ++i) {
      const Json p = page(i, sortBy);
      for (const Json& r : p) all.push_back(r);
      if (p.size() < 20) break;
    }
    return all;
  }
  // Reading the detail counts as a view, so each call raises viewCount by one.
  Json detail(const std::string& id) { return post(kDetail, Json{{"RequestId", id}})["data"]; }
  // Registers the phone and signs it in, replacing the current caller for the requests that
  // follow. A phone can serve once per test.
  void member(const char* phone) {
    registerAccount(QString::fromLatin1(phone), QStringLiteral("secret12"));
    keepTokens(login(QString::fromLatin1(phone), QStringLiteral("secret12")), false);
  }
};

TEST_F(FeatureRequestRoutesTest, TheWallHasTwoPagesInThreeOrdersWithoutRequestsUnderReview) {
  signInGuest("device-1");
  EXPECT_EQ(page(1, "default").size(), 20u);
  const std::vector<Json> all = wall("default");
  EXPECT_GT(all.size(), 20u);
  // More than 20 and fewer than 40 entries mean a full first page and a partly filled second one.
  EXPECT_LT(all.size(), 40u);
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Json& r) { return r["status"] == 0; }));
  std::set<int> statuses;
  for (const Json& r : all) statuses.insert(r["status"].get<int>());
  EXPECT_EQ(statuses, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(all.front()["isTop"], true);

  const std::vector<Json> hot = wall("hot");
  // The comparison is "greater than", so this accepts falling order with ties: 7, 5, 5 passes and
  // 5, 7 does not.
  EXPECT_TRUE(std::is_sorted(hot.begin(), hot.end(), [](const Json& a, const Json& b) {
    return a["voteCount"].get<int>() > b["voteCount"].get<int>();
  }));
  const std::vector<Json> newest = wall("new");
  // The times are compared as text, which agrees with time order as long as they share one format
  // running from year to second.
  EXPECT_TRUE(std::is_sorted(newest.begin(), newest.end(), [](const Json& a, const Json& b) {
    return a["createTime"].get<std::string>() > b["createTime"].get<std::string>();
  }));
  // Sorting may only rearrange the wall, so each order must return the same number of requests.
  EXPECT_EQ(hot.size(), all.size());
  EXPECT_EQ(newest.size(), all.size());
  // Each record reads as the app's record, with the caller's vote.
  for (const Json& r : all) {
    EXPECT_EQ(r["hasVoted"], false);
    EXPECT_TRUE(r["tags"].is_string());
  }
}

TEST_F(FeatureRequestRoutesTest, GuestsReadButCannotVoteCommentOrCreate) {
  signInGuest("device-1");
  const std::string id = page(1, "new")[0]["id"].get<std::string>();
  const std::vector<std::pair<QString, Json>> refused{
      {kVote, Json{{"RequestId", id}}},
      {kComment, Json{{"RequestId", id}, {"Content", "路过"}}},
      {kCreate, Json{{"Title", "夜间"}, {"Description", "太亮"}, {"Tags", ""}}},
  };
  for (const auto& [path, body] : refused) {
    const Json reply = post(path, body);
    EXPECT_EQ(reply["success"], false) << path.toStdString();
    // These routes give the reason under "message", unlike the sign-in and comment routes, which
    // use "msg".
    EXPECT_EQ(reply["message"], "请先登录") << reply.dump();
  }
  EXPECT_EQ(post(kComments, Json{{"RequestId", id}, {"PageIndex", 1}, {"PageSize", 50}})["success"], true);
}

TEST_F(FeatureRequestRoutesTest, AVoteIsAToggleOfTheCallersOwnAndViewsAndCommentsCount) {
  member("13800138001");
  const Json first = page(1, "new")[0];
  const std::string id = first["id"].get<std::string>();
  const int votes = first["voteCount"].get<int>();

  EXPECT_EQ(post(kVote, Json{{"RequestId", id}})["success"], true);
  Json seen = detail(id);
  EXPECT_EQ(seen["hasVoted"], true);
  EXPECT_EQ(seen["voteCount"], votes + 1);
  // The detail in seen was fetched before the one on the right, with no view in between, so the
  // two differ by exactly one.
  EXPECT_EQ(seen["viewCount"].get<int>() + 1, detail(id)["viewCount"].get<int>());

  // Another member does not see it as theirs.
  member("13800138002");
  EXPECT_EQ(detail(id)["hasVoted"], false);
  EXPECT_EQ(post(kVote, Json{{"RequestId", id}})["success"], true);
  // Two members have voted, so the count is 2 above the start. The second member's next vote takes
  // back only that member's own, leaving the first one's at +1.
  EXPECT_EQ(detail(id)["voteCount"], votes + 2);
  EXPECT_EQ(post(kVote, Json{{"RequestId", id}})["success"], true);
  EXPECT_EQ(detail(id)["voteCount"], votes + 1);

  const int comments = detail(id)["commentCount"].get<int>();
  EXPECT_EQ(post(kComment, Json{{"RequestId", id}, {"Content", "很需要"}})["success"], true);
  // Content of blanks alone is refused, so the two posts raise commentCount by one.
  EXPECT_EQ(post(kComment, Json{{"RequestId", id}, {"Content", "  "}})["success"], false);
  EXPECT_EQ(detail(id)["commentCount"], comments + 1);
  const Json list = post(kComments, Json{{"RequestId", id}, {"PageIndex", 1}, {"PageSize", 50}})["data"];
  // Comments are listed oldest first, at least as far as the new one standing last.
  EXPECT_EQ(list.back()["content"], "很需要");
  EXPECT_EQ(list.back()["userName"], "新同学");
  EXPECT_EQ(post(kDetail, Json{{"RequestId", "nope"}})["message"], "需求不存在");
}

TEST_F(FeatureRequestRoutesTest, ANewRequestWaitsForReviewUnlessTheServerApprovesAtOnce) {
  for (const bool approve : {false, true}) {
    // The flag is set before startServer so that the server started here runs with it. Each round
    // has its own phone and title, which keeps the two rounds apart.
    approveRequests = approve;
    startServer();
    member(approve ? "13800138004" : "13800138003");
    const std::string title = approve ? "直接上墙" : "等待审核";
    EXPECT_EQ(post(kCreate, Json{{"Title", title}, {"Description", "描述"}, {"Tags", "功能,优化"}})["success"], true);
    const Json newest = page(1, "new")[0];
    // The newest entry must be the new request when it was approved at once, and must be some
    // other request when it waits.
    EXPECT_EQ(newest["title"] == title, approve) << newest.dump();
    if (approve) {
      EXPECT_EQ(newest["status"], 1);
      EXPECT_EQ(newest["tags"], "功能,优化");
      EXPECT_EQ(newest["userName"], "新同学");
    }
    const Json underReview = post(kList, Json{{"PageIndex", 1}, {"PageSize", 20}, {"Status", 0}, {"SortBy", "new"}});
    const bool listed = std::any_of(underReview["data"].begin(), underReview["data"].end(),
                                    [&](const Json& r) { return r["title"] == title; });
    // A request is either on the wall or under review: the round that approves must not find it
    // under Status 0.
    EXPECT_EQ(listed, !approve);
  }
}

TEST_F(FeatureRequestRoutesTest, ARefusalAskedForComesOnlyAsOftenAsAsked) {
  signInGuest("device-1");
  // Asks for two refusals on the list path. The loop uses up both, so the third request, made by
  // page() below, is answered normally.
  devServer->refuseNext(kList, 2, QStringLiteral("服务繁忙"));
  for (int i = 0; i < 2; ++i) {
    const Json refused = post(kList, Json{{"PageIndex", 2}, {"PageSize", 20}, {"Status", nullptr}, {"SortBy", "new"}});
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["message"], "服务繁忙");
  }
  EXPECT_FALSE(page(2, "new").empty());
  EXPECT_EQ(post(kDetail, Json{{"RequestId", "fr1"}})["success"], true);
}

}  // namespace
}  // namespace pellbrook
