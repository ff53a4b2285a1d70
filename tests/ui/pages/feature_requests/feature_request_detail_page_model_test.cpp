/*
 * Checks the page of one feature request: when it loads, how the record is turned into text, and
 * how votes and comments are sent. Loading waits until the route reports that the page has
 * entered; then the record and its comments are requested separately, each with its own state and
 * error text. A vote or a comment reaches the shown figures after the server has answered. Delays
 * in the scripted server hold replies back long enough for the tests to look at the state in
 * between.
 */
#include "ui/pages/feature_requests/feature_request_detail_page_model.h"

#include <QTest>

#include <gtest/gtest.h>

#include "support/feature_request_fixture.h"
#include "support/fixed_shown_time_zone.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {
namespace {

class DetailPageTest : public test::FeatureRequestFixture {
 protected:
  // The route and the message connection are set before markEntered, because entering starts both
  // loads and a message could otherwise be missed. The wait uses EXPECT_TRUE since gtest's ASSERT
  // macros return without a value and cannot be used in a function that returns one.
  std::unique_ptr<FeatureRequestDetailPageModel> openDetail(const QString& id) {
    auto vm = std::make_unique<FeatureRequestDetailPageModel>(container, id, &router);
    vm->setRoute(&route);
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    route.markEntered();
    EXPECT_TRUE(test::waitUntil([&] { return vm->status() != "loading" && vm->commentsState() != "loading"; }));
    return vm;
  }
  // A top-level comment on r1 as the server sends it, with null for the parent and for the name
  // replied to.
  static Json comment(const char* id, const char* content) {
    return Json{{"id", id},           {"requestId", "r1"}, {"userId", "u2"},          {"userName", "阿岚"},
                {"userAvatar", ""},   {"content", content}, {"parentId", nullptr},
                {"replyToUserName", nullptr},               {"createTime", "2024-05-03T10:20:00"}};
  }

  // The models receive pointers to the router and the route. As fixture members these outlive the
  // models a test body holds.
  AppRouter router{buildRouteTable()};
  RouteLifecycle route;
  QStringList messages;
};

TEST_F(DetailPageTest, OnlyTheBarShowsUntilThePageIsInThenBothLoadTogether) {
  requests = {record("r1", 3)};
  auto vm = std::make_unique<FeatureRequestDetailPageModel>(container, QStringLiteral("r1"), &router);
  vm->setRoute(&route);
  // Runs the event loop for a while, so a load that started too early would show up in the counts
  // below.
  QTest::qWait(50);
  EXPECT_FALSE(vm->started());
  EXPECT_EQ(server->requestCount(kDetail) + server->requestCount(kComments), 0);
  route.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() == "ready" && vm->commentsState() == "empty"; }));
  EXPECT_TRUE(vm->started());
  EXPECT_EQ(server->requestCount(kDetail), 1);
  EXPECT_EQ(server->requestCount(kComments), 1);
}

// A default record with some fields replaced, and the panel texts expected from it.
struct ShownCase {
  const char* what;
  Json change;  // merged into the record
  const char* voteText;
  bool hasReply;
  const char* replyTime;
  const char* time;
};

TEST_F(DetailPageTest, ThePanelsShowWhatTheRecordHolds) {
  // The shown times equal the server's times only in the server's zone. Without the fixed zone,
  // 09:30 would shift on a machine set to another one.
  test::FixedShownTimeZone shownIn("Asia/Shanghai");  // the server's own zone
  // An empty reply and a null reply both hide the reply panel, while a reply without a time is
  // shown with an empty time text. A time that cannot be parsed also becomes an empty text instead
  // of an error.
  const std::vector<ShownCase> cases{
      {"voted, with a reply", Json{{"hasVoted", true}, {"voteCount", 12}, {"adminReply", "排期中"},
                                   {"replyTime", "2024-05-02T09:30:00"}},
       "已支持 (12)", true, "2024-05-02 09:30", "2024-05-01 08:05"},
      {"no reply time", Json{{"adminReply", "好"}, {"replyTime", nullptr}}, "支持 (0)", true, "", "2024-05-01 08:05"},
      {"an empty reply", Json{{"adminReply", ""}}, "支持 (0)", false, "", "2024-05-01 08:05"},
      {"null reply, unreadable time", Json{{"adminReply", nullptr}, {"createTime", "not a time"}}, "支持 (0)", false,
       "", ""},
  };
  for (const ShownCase& c : cases) {
    Json r = record("r1");
    // update stores a null as a value, so the null cases send the field with null rather than
    // leaving it out.
    r.update(c.change);
    // No comments are seeded for r1, so the count of 7 can come from nowhere but the record.
    r["commentCount"] = 7;
    requests = {r};
    auto vm = openDetail(QStringLiteral("r1"));
    const QVariantMap d = vm->detail();
    EXPECT_EQ(d.value("voteText").toString(), QString::fromUtf8(c.voteText)) << c.what;
    EXPECT_EQ(d.value("hasReply").toBool(), c.hasReply) << c.what;
    EXPECT_EQ(d.value("replyTimeText").toString(), QString::fromUtf8(c.replyTime)) << c.what;
    EXPECT_EQ(d.value("timeText").toString(), QString::fromUtf8(c.time)) << c.what;
    // The heading counts the record's comments, not those loaded.
    EXPECT_EQ(d.value("commentHeading").toString(), QStringLiteral("评论 (7)")) << c.what;
    EXPECT_EQ(d.value("commentsText").toString(), QStringLiteral("7 评论")) << c.what;
    EXPECT_EQ(d.value("viewsText").toString(), QStringLiteral("3 浏览")) << c.what;
    EXPECT_EQ(vm->commentsState(), QStringLiteral("empty")) << c.what;
  }
}

TEST_F(DetailPageTest, AnUnknownRequestFailsBothWithoutRetry) {
  // The comments route is made to refuse explicitly. The record fails by itself, since no request
  // with this id is seeded.
  server->on("POST", kComments, [](const test::RecordedRequest&) {
    return test::ScriptedReply::refuse(QStringLiteral("需求不存在"));
  });
  auto vm = openDetail(QStringLiteral("nope"));
  EXPECT_EQ(vm->status(), QStringLiteral("error"));
  EXPECT_EQ(vm->errorText(), QStringLiteral("加载失败: 需求不存在"));
  EXPECT_EQ(vm->commentsState(), QStringLiteral("failed"));
  EXPECT_EQ(vm->commentsError(), QStringLiteral("加载评论失败: 需求不存在"));
}

TEST_F(DetailPageTest, AVoteShowsOnlyOnceTheServerHasItTheOldFiguresStayingMeanwhile) {
  requests = {record("r1", 3, false)};
  auto vm = openDetail(QStringLiteral("r1"));
  struct Case {
    bool refused;
    const char* after;
    const char* message;
  };
  // The cases build on each other: 3 votes become 4, the refused withdrawal leaves 4, and the
  // accepted one returns to 3.
  for (const Case& c : std::vector<Case>{{false, "已支持 (4)", "操作成功"},
                                         {true, "已支持 (4)", "操作失败: 投票太频繁"},
                                         {false, "支持 (3)", "操作成功"}}) {
    messages.clear();
    const QString before = vm->detail().value("voteText").toString();
    // Holds the reply back so that the old text can be read right after vote().
    voteDelayMs = 100;
    voteFailures = {c.refused};
    vm->vote();
    EXPECT_EQ(vm->detail().value("voteText").toString(), before);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    // The message and the new figures may arrive at different moments, so each has its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return vm->detail().value("voteText").toString() == c.after; }));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    // Fetching the new figures does not put the page back into its loading state.
    EXPECT_EQ(vm->status(), QStringLiteral("ready"));
  }
}

TEST_F(DetailPageTest, ACommentIsTrimmedSentOnceAndCountedInTheHeading) {
  requests = {record("r1")};
  comments["r1"] = {comment("c0", "先来")};
  auto vm = openDetail(QStringLiteral("r1"));
  ASSERT_EQ(vm->comments().size(), 1);

  // Blank text is answered with a prompt and sending stays false, so no comment request goes out.
  vm->setCommentText(QStringLiteral("   "));
  vm->send();
  EXPECT_EQ(messages, QStringList{QStringLiteral("请输入评论内容")});
  EXPECT_FALSE(vm->sending());

  messages.clear();
  // Keeps the first comment under way while the second send() is tried.
  commentDelayMs = 150;
  vm->setCommentText(QStringLiteral("  很需要  "));
  vm->send();
  EXPECT_TRUE(vm->sending());
  vm->send();  // refused while one is sent
  ASSERT_TRUE(test::waitUntil([&] { return !vm->sending(); }));
  EXPECT_EQ(server->requestCount(kComment), 1);
  EXPECT_EQ(server->requests(kComment).front().body.value("Content", ""), "很需要");
  // A comment that answers no other one leaves ParentId out altogether.
  EXPECT_FALSE(server->requests(kComment).front().body.contains("ParentId"));
  EXPECT_EQ(messages, QStringList{QStringLiteral("评论成功")});
  EXPECT_EQ(vm->commentText(), QString());
  // The new comment is appended after the seeded c0 once the list has been loaded again.
  ASSERT_TRUE(test::waitUntil([&] { return vm->comments().size() == 2; }));
  EXPECT_EQ(vm->comments().back().toMap().value("content").toString(), QStringLiteral("很需要"));
  // The heading follows the record's own count, which did not include the seeded c0: two comments
  // are listed, yet it goes from 0 to 1.
  ASSERT_TRUE(test::waitUntil([&] { return vm->detail().value("commentHeading") == QStringLiteral("评论 (1)"); }));
}

// The typed text is cleared on success only. After a refusal it stays in the field for another
// attempt.
TEST_F(DetailPageTest, ARefusedCommentKeepsItsText) {
  requests = {record("r1")};
  auto vm = openDetail(QStringLiteral("r1"));
  commentRefusal = QStringLiteral("评论已关闭");
  vm->setCommentText(QStringLiteral("再说一句"));
  vm->send();
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("评论失败: 评论已关闭")});
  EXPECT_EQ(vm->commentText(), QStringLiteral("再说一句"));
  EXPECT_FALSE(vm->sending());
}

}  // namespace
}  // namespace pellbrook
