/*
 * Drives the message list page model against a scripted server and checks what it shows, requests
 * and marks as read. SetUp installs three endpoint handlers that read the fixture's fields at
 * request time, so a test steers the server by assigning page, inbox, failingPage or delayMs
 * between steps. open() builds a new route and model and waits for the first load, so the replies
 * a test wants for that load must be set before it. Results arrive asynchronously: expected ones
 * are awaited with waitUntil, and the absence of a request is mostly checked after a short qWait.
 */
#include "ui/pages/message/message_list_page_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/areas/messages/messages_providers.h"
#include "data/storage/preferences_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kMessagesPath = QStringLiteral("/v1/notifications/GetMessages");
const QString kMarkReadPath = QStringLiteral("/v1/notifications/MarkMessagesAsRead");
const QString kUnreadPath = QStringLiteral("/v1/notifications/unread-count");

// The notification endpoints of a test server: a page of messages (or a
// refusal, or a delay), the mark-all-read, and the unread count it clears.
class MessageListPageTest : public test::ApiTestFixture {
 protected:
  // The base SetUp comes first because server, client and prefs are used right after it. The API
  // service is built over a raw client pointer, so the container has to be gone before the base
  // fixture tears the client down.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        messageApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MessageApiService>(*c); })});
    // With an empty inbox the reply is `page`, whatever page number was asked for; tests that
    // check paging must fill `inbox` instead.
    server->on("POST", kMessagesPath, [this](const RecordedRequest& r) {
      if (inbox.empty()) return page.delayed(delayMs);
      // The inbox, 20 a page from page 1.
      const int index = r.body.value("page", 1);
      std::vector<Json> shown;
      // For 25 messages, page 1 serves indexes 0 to 19 and page 2 serves 20 to 24. A page past the
      // end starts beyond the inbox and gives an empty list.
      for (std::size_t i = std::size_t(index - 1) * 20; i < inbox.size() && i < std::size_t(index) * 20; ++i) {
        shown.push_back(inbox[i]);
      }
      // Pages count from 1, so the default failingPage of 0 refuses nothing.
      if (failingPage == index) return ScriptedReply::refuse("服务繁忙");
      return messagesReply(shown).delayed(delayMs);
    });
    // The count drops to 0 whatever ids were sent, while isRead changes only on inbox entries
    // whose id is in the request. That lets a test tell marked messages from those left alone.
    server->on("POST", kMarkReadPath, [this](const RecordedRequest& r) {
      unread = 0;
      for (const Json& id : r.body.value("ids", Json::array())) {
        for (Json& m : inbox) {
          if (m["id"] == id) m["isRead"] = true;
        }
      }
      return ScriptedReply::ok();
    });
    server->on("GET", kUnreadPath, [this](const RecordedRequest&) { return ScriptedReply::ok(Json{{"count", unread}}); });
  }
  // The model goes before the route whose raw pointer it was given, and the container before the
  // base fixture ends the client its services use.
  void TearDown() override {
    vm.reset();
    route.reset();
    container.reset();
    ApiTestFixture::TearDown();
  }

  // The items are taken by value so that they can be moved into the array one by one.
  static ScriptedReply messagesReply(std::vector<Json> items) {
    Json list = Json::array();
    for (Json& item : items) list.push_back(std::move(item));
    return ScriptedReply::ok(Json{{"messages", list}});
  }
  // The spy is attached before markEntered, so a message said during the first load is counted
  // too. Each call makes a new model and a new spy, which means counts in `said` start again from
  // zero.
  void open() {
    route = std::make_unique<RouteLifecycle>();
    vm = std::make_unique<MessageListPageModel>(container, &router);
    vm->setRoute(route.get());
    said = std::make_unique<QSignalSpy>(vm.get(), &PageModel::message);
    route->markEntered();
    settle();
  }
  // Waits for both a first load and a refresh, since a refresh leaves the status at "ready". The
  // ASSERT returns only from this helper: on a timeout the failure is recorded, but the calling
  // test goes on.
  void settle() {
    ASSERT_TRUE(test::waitUntil([&] { return vm->status() != "loading" && !vm->refreshing(); }));
  }
  QStringList users() const {
    QStringList out;
    for (const QVariant& row : vm->rows()) out << row.toMap().value("userName").toString();
    return out;
  }

  ScriptedReply page = messagesReply({});
  std::vector<Json> inbox;  // when not empty: served page by page instead of `page`
  int failingPage = 0;
  int delayMs = 0;
  // What the unread-count endpoint answers until a mark-as-read request sets it to 0.
  int unread = 3;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<RouteLifecycle> route;
  std::unique_ptr<MessageListPageModel> vm;
  std::unique_ptr<QSignalSpy> said;
};

TEST_F(MessageListPageTest, TheFirstPageIsShownThenItsUnreadAreMarkedReadAndTheBadgeAsksAgain) {
  page = messagesReply({Json{{"id", "m1"}, {"userName", "甲"}, {"isRead", false}},
                        Json{{"id", "m2"}, {"userName", "乙"}, {"type", "like"}},
                        Json{{"id", "m3"}, {"userName", "丙"}, {"isRead", true}}});
  auto badge = container->listen(unreadMessageCountProvider, [](const auto&) {});
  // Waiting for 3 here makes sure the first count request is over before the page opens, so the
  // later change to 0 can only come from a second request.
  ASSERT_TRUE(test::waitUntil([&] { return container->read(unreadMessageCountProvider).valueOrNull() == 3; }));
  open();
  EXPECT_EQ(users(), (QStringList{"甲", "乙", "丙"}));
  EXPECT_EQ(server->requests(kMessagesPath).front().body, (Json{{"page", 1}, {"pageSize", 20}}));
  ASSERT_TRUE(test::waitUntil([&] { return container->read(unreadMessageCountProvider).valueOrNull() == 0; }))
      << "marked read, then the count fetched again";
  ASSERT_EQ(server->requestCount(kMarkReadPath), 1);
  // m2 carries no isRead and is treated as unread, so it is sent along with m1; m3 is already read
  // and is left out.
  EXPECT_EQ(server->requests(kMarkReadPath).front().body, (Json{{"ids", Json::array({"m1", "m2"})}}));
  EXPECT_EQ(server->requestCount(kUnreadPath), 2);
}

TEST_F(MessageListPageTest, PagesFollowAsTheListNearsItsEndAndOnlyWhatWasLoadedIsMarkedRead) {
  // 25 messages make one full page of 20 and a short one of 5, which is how the model learns that
  // the list has ended.
  for (int i = 1; i <= 25; ++i) {
    inbox.push_back(Json{{"id", "m" + std::to_string(i)}, {"userName", "用户" + std::to_string(i)}, {"isRead", false}});
  }
  open();
  ASSERT_EQ(vm->rows().size(), 20);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kMarkReadPath) == 1; }));
  // What was not loaded is still unread.
  EXPECT_FALSE(inbox[20]["isRead"].get<bool>());
  // Index 19 is the last message of page 1 and index 20 the first of page 2, so these two checks
  // sit on either side of the boundary.
  EXPECT_TRUE(inbox[19]["isRead"].get<bool>());

  RowListModel* rows = vm->rowModel();
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  vm->scrolled(MessageListPageModel::kLoadMoreDistance + 1);  // far from the end: nothing
  EXPECT_EQ(server->requestCount(kMessagesPath), 1);
  // Within the load distance, so page 2 is requested. The wait also needs an empty footer, which
  // shows that the further load has finished and not just added its rows.
  vm->scrolled(10);
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 25 && vm->footer().isEmpty(); }));
  EXPECT_EQ(server->requests(kMessagesPath).back().body, (Json{{"page", 2}, {"pageSize", 20}}));
  EXPECT_EQ(reset.count() + removed.count(), 0) << "the rows above stay where they are";
  ASSERT_EQ(inserted.count(), 1);
  // Argument 1 of rowsInserted is the first new row: 20 means the new rows were appended after
  // rows 0 to 19.
  EXPECT_EQ(inserted.front().at(1).toInt(), 20);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kMarkReadPath) == 2; }));
  for (const Json& m : inbox) EXPECT_TRUE(m["isRead"].get<bool>()) << m.dump();

  // A short page was the last: no more is asked for.
  vm->scrolled(0);
  // Gives a wrongly sent third request time to reach the server before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kMessagesPath), 2);
}

TEST_F(MessageListPageTest, AFailedFurtherPageKeepsTheRowsAndWaitsForRetry) {
  // Every message is already read, so the last check can expect no mark-as-read request at all,
  // even after both pages are loaded.
  for (int i = 1; i <= 30; ++i) inbox.push_back(Json{{"id", "m" + std::to_string(i)}, {"isRead", true}});
  open();
  failingPage = 2;
  vm->scrolled(0);
  ASSERT_TRUE(test::waitUntil([&] { return vm->footer() == "failed"; }));
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(vm->rows().size(), 20);
  vm->scrolled(0);  // scrolling on does not ask again
  // Two requests: page 1 and the refused page 2. After a failure only retryMore() asks again,
  // otherwise each scroll near the end would repeat the failing request.
  EXPECT_EQ(server->requestCount(kMessagesPath), 2);
  failingPage = 0;
  vm->retryMore();
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 30; }));
  EXPECT_EQ(vm->footer(), QString());
  EXPECT_EQ(server->requestCount(kMarkReadPath), 0) << "nothing unread, nothing to mark";
}

TEST_F(MessageListPageTest, AFailedMarkLeavesTheBadgeAlone) {
  // Takes the place of the handler from SetUp: an HTTP 500 whose body is not JSON. `unread`
  // therefore stays at 3.
  server->on("POST", kMarkReadPath, [](const RecordedRequest&) { return ScriptedReply::bytes("oops", 500); });
  page = messagesReply({Json{{"id", "m1"}, {"userName", "甲"}}});
  auto badge = container->listen(unreadMessageCountProvider, [](const auto&) {});
  open();
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kMarkReadPath) == 1; }));
  QTest::qWait(50);
  // The one request is the badge listener's own first read; a refetch after the failed mark would
  // make it two.
  EXPECT_EQ(server->requestCount(kUnreadPath), 1) << "the count is not asked again";
  EXPECT_EQ(vm->status(), "ready");
}

TEST_F(MessageListPageTest, AFailedLoadIsTheErrorViewInTheServersWordsOrTheFallback) {
  struct Case {
    ScriptedReply reply;
    const char* text;
  };
  // The server's words are shown when there are any, whether they come as a refusal or as a plain
  // body with success false. An empty or absent message gives the fallback text, and so does
  // "Internal error", although it is not empty.
  const Case cases[] = {
      {ScriptedReply::refuse("请先登录"), "请先登录"},
      {ScriptedReply::refuse(""), "消息加载失败，请稍后重试"},
      {ScriptedReply::plain(Json{{"success", false}, {"message", "服务维护中"}}), "服务维护中"},
      {ScriptedReply::plain(Json{{"success", false}}), "消息加载失败，请稍后重试"},
      {ScriptedReply::refuse("Internal error"), "消息加载失败，请稍后重试"},
  };
  for (const Case& c : cases) {
    // open() builds a new model for each case, so an error text cannot carry over from the
    // previous one.
    page = c.reply;
    open();
    EXPECT_EQ(vm->status(), "error");
    EXPECT_EQ(vm->errorText(), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(server->requestCount(kMarkReadPath), 0) << "nothing loaded, nothing marked";

  page = messagesReply({Json{{"userName", "甲"}}});
  // The same model recovers from its error: the reply has changed, and retry() must clear the
  // error and show the row.
  vm->retry();
  settle();
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(users(), (QStringList{"甲"}));
}

TEST_F(MessageListPageTest, ARefreshKeepsTheListOnScreenAndAnEmptyListHasNoPull) {
  page = messagesReply({Json{{"userName", "甲"}}});
  open();
  page = messagesReply({Json{{"userName", "乙"}}, Json{{"userName", "丙"}}});
  // The delay keeps the refresh running long enough to look at the page in the middle of it;
  // without it the new rows could arrive before the checks.
  delayMs = 300;
  vm->released(MessageListPageModel::kPullDistance);
  ASSERT_TRUE(vm->refreshing());
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(users(), (QStringList{"甲"})) << "kept while it reloads";
  settle();
  EXPECT_EQ(users(), (QStringList{"乙", "丙"}));

  page = messagesReply({});
  delayMs = 0;
  open();
  EXPECT_EQ(vm->status(), "empty");
  // Earlier loads have already made requests, so the check compares with the count taken here and
  // not with a fixed number.
  const int asked = server->requestCount(kMessagesPath);
  // Twice the pull distance is well past the threshold, so the missing request is due to the empty
  // list and not to a short pull.
  vm->released(MessageListPageModel::kPullDistance * 2);
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kMessagesPath), asked);
}

TEST_F(MessageListPageTest, AMessageOpensItsTargetAndOneWithoutATargetIsPlainText) {
  // Rows by index: 0 has a question, 1 an empty question id, 2 a check-in like with subject and
  // day, 3 a like without a target. The fifth element is dropped, so index 3 is the last valid
  // one.
  page = messagesReply({Json{{"questionId", "q7"}}, Json{{"questionId", ""}},
                        Json{{"type", "like"}, {"targetType", "dailyPractice"}, {"subjectId", "sub-rs"},
                             {"dayKey", "2026-03-09"}},
                        Json{{"type", "like"}}, Json{{"id", 5}}});
  open();
  ASSERT_EQ(vm->rows().size(), 4) << "the element with a numeric id is left out";
  router.go("/home");
  vm->open(0);
  EXPECT_EQ(router.location(), "/question/q7");
  vm->open(2);
  EXPECT_EQ(router.location(), "/daily_practice?subjectId=sub-rs&dayKey=2026-03-09");
  const QString before = router.location();
  vm->open(3);
  // An index past the last row is ignored, with no navigation and no message.
  vm->open(9);
  vm->open(1);  // a reply without a question: no dead link, nothing said
  EXPECT_EQ(router.location(), before);
  EXPECT_EQ(said->count(), 0);
  const QVariantList rows = vm->rows();
  EXPECT_EQ(rows.at(0).toMap().value("canOpen").toBool(), true);
  EXPECT_EQ(rows.at(1).toMap().value("canOpen").toBool(), false);
  EXPECT_EQ(rows.at(2).toMap().value("canOpen").toBool(), true);
  EXPECT_EQ(rows.at(3).toMap().value("canOpen").toBool(), false);
}

}  // namespace
}  // namespace pellbrook
