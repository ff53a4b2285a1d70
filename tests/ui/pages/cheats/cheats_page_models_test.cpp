/*
 * Tests the page models of the tip list and of a single article against a scripted server. The
 * handlers read the fixture's fields when a request arrives, so a test scripts a reply by changing
 * those fields before it triggers the load. A model is given its route first and starts loading
 * when that route is marked entered; afterwards the test waits for the request count and the
 * model's state before it looks at the rows. Messages to the user are collected by signal spies.
 * The article fixture builds on the list fixture and shares its server, container and router.
 */
#include "ui/pages/cheats/cheats_page_model.h"
#include "ui/pages/cheats/cheats_detail_page_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "support/api_service.h"
#include "data/areas/cheats/cheats_service.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kCheatsPath = QStringLiteral("/v1/cheats");
const Subject kCheatsDesigner{QStringLiteral("sub-rs"), QStringLiteral("中级 软件设计师"), 1};

// An empty subjectId makes an article a general one, belonging to no subject. The preview carries
// Markdown marks so that a test can see them removed.
Json cheatJson(const char* id, const char* subjectId = "", int likes = 0, bool liked = false) {
  return Json{{"Id", id}, {"Title", std::string("标题 ") + id}, {"ContentPreview", "**预览** 文字"},
              {"SubjectId", subjectId}, {"LikeCount", likes}, {"HasLiked", liked}, {"ViewCount", 3}};
}

// The tip endpoints of a test server: the list per order (with a delay or a
// refusal), one article and its like.
class CheatsPageTest : public test::ApiTestFixture {
 protected:
  // What the server answers for one sort order. A non-empty refusal wins over the data; the delay
  // applies to both.
  struct ListReply {
    Json data = Json::array();
    int delayMs = 0;
    QString refusal{};
  };

  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    ApiClient* c = client.get();
    // Copies the shared pointer, not the subject. The provider reads through it when it is first
    // built, so a test can still change *subject after SetUp() and before open().
    auto chosen = subject;
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        cheatApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<CheatApiService>(*c); }),
        currentSubjectProvider.overrideWith(
            [chosen](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(*chosen); })});
    server->on("POST", kCheatsPath, [this](const RecordedRequest& r) {
      // Looked up when the request arrives. An order without an entry answers with an empty list
      // and no delay.
      const ListReply reply = lists.count(r.text("sortBy")) ? lists.at(r.text("sortBy")) : ListReply{};
      if (!reply.refusal.isEmpty()) return ScriptedReply::refuse(reply.refusal).delayed(reply.delayMs);
      return ScriptedReply::ok(reply.data).delayed(reply.delayMs);
    });
  }
  void TearDown() override {
    // The model goes first, because it was given the route and the container that are released
    // after it.
    vm.reset();
    route.reset();
    container.reset();
    ApiTestFixture::TearDown();
  }

  void open() {
    route = std::make_unique<RouteLifecycle>();
    vm = std::make_unique<CheatsPageModel>(container, &router);
    vm->setRoute(route.get());
    // The spy is attached before the route is entered, so messages from the first load are counted
    // too.
    said = std::make_unique<QSignalSpy>(vm.get(), &PageModel::message);
    route->markEntered();
    settle(1);
  }
  // `requests` is the total since the start of the test, not the number of new ones: after open()
  // the next load is settle(2). Without the count the wait could end before the new request was
  // even sent. A timeout leaves only this helper; the test itself goes on, marked as failed.
  void settle(int requests) {
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kCheatsPath) >= requests && !vm->refreshing() &&
                                             vm->status() != "loading"; }));
  }
  QStringList shownIds() const {
    QStringList ids;
    for (const QVariant& row : vm->rows()) ids << row.toMap().value("id").toString();
    return ids;
  }
  QStringList askedOrders() const {
    QStringList out;
    for (const RecordedRequest& r : server->requests(kCheatsPath)) out << r.text("sortBy");
    return out;
  }

  std::shared_ptr<std::optional<Subject>> subject = std::make_shared<std::optional<Subject>>(kCheatsDesigner);
  std::map<QString, ListReply> lists;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<RouteLifecycle> route;
  std::unique_ptr<CheatsPageModel> vm;
  std::unique_ptr<QSignalSpy> said;
};

TEST_F(CheatsPageTest, TheTabsFollowTheSubjectAndTheRequestCarriesItsId) {
  // One general article, one of the chosen subject and one of another. The first tab shows all
  // three, "general" only g, and the subject's tab g and own.
  lists["default"].data = Json::array({cheatJson("g"), cheatJson("own", "sub-rs"), cheatJson("other", "sub-wg")});
  open();
  QStringList labels;
  for (const QVariant& tab : vm->categories()) labels << tab.toMap().value("label").toString();
  EXPECT_EQ(labels, (QStringList{"全部", "软考", "软设"}));
  EXPECT_EQ(server->requests(kCheatsPath).front().body, (Json{{"subjectId", "sub-rs"}, {"sortBy", "default"}}));
  EXPECT_EQ(shownIds(), (QStringList{"g", "own", "other"}));
  // Taken before the tabs are changed, to show that choosing one sends no request.
  const int asked = server->requestCount(kCheatsPath);
  vm->chooseCategory("general");
  EXPECT_EQ(shownIds(), (QStringList{"g"}));
  vm->chooseCategory("sub-rs");
  EXPECT_EQ(shownIds(), (QStringList{"g", "own"}));
  EXPECT_EQ(server->requestCount(kCheatsPath), asked) << "a tab filters without asking";
  const QVariantMap card = vm->rows().front().toMap();
  EXPECT_EQ(card.value("preview").toString(), "预览 文字") << "the preview is plain text";
}

TEST_F(CheatsPageTest, WithoutASubjectOnlyTwoTabsAndAnEmptySubjectId) {
  *subject = std::nullopt;
  // The subject is cleared before this call, while the container has not yet built its subject
  // provider.
  open();
  EXPECT_EQ(vm->categories().size(), 2);
  EXPECT_EQ(server->requests(kCheatsPath).front().text("subjectId"), "");
  EXPECT_EQ(vm->status(), "empty") << "暂无秘籍内容";
}

TEST_F(CheatsPageTest, AnotherOrderReloadsTheChosenOneDoesNot) {
  lists["latest"].data = Json::array({cheatJson("new")});
  open();
  // This order is already chosen after opening, so it must send nothing; askedOrders() below would
  // otherwise list "default" twice.
  vm->chooseSort("default");
  vm->chooseSort("latest");
  settle(2);
  vm->chooseSort("latest");
  // Gives an unwanted third request time to reach the server before the orders are compared.
  QTest::qWait(50);
  EXPECT_EQ(askedOrders(), (QStringList{"default", "latest"}));
  EXPECT_EQ(vm->sortBy(), "latest");
  EXPECT_EQ(shownIds(), (QStringList{"new"}));
}

TEST_F(CheatsPageTest, TheLastLoadAskedForWinsOverALateReply) {
  lists["default"].data = Json::array({cheatJson("first")});
  open();
  // The delay of 400 ms keeps this reply under way while another order is chosen.
  lists["latest"] = {Json::array({cheatJson("slow")}), 400};
  lists["mostliked"].data = Json::array({cheatJson("liked")});
  vm->chooseSort("latest");
  // The slow request must have reached the server before the next order is chosen; otherwise the
  // two loads might not overlap.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kCheatsPath) == 2; }));
  vm->chooseSort("mostliked");
  settle(3);
  EXPECT_EQ(vm->sortBy(), "mostliked");
  EXPECT_EQ(shownIds(), (QStringList{"liked"})) << "the slow reply of the order left behind is dropped";
  EXPECT_EQ(askedOrders(), (QStringList{"default", "latest", "mostliked"}));
}

TEST_F(CheatsPageTest, AFailedLoadIsAnErrorWithNothingShownAndASnackBarOverKeptArticles) {
  lists["default"].refusal = QStringLiteral("秘籍暂不可用");
  open();
  // With no articles to keep, a failure takes over the whole page and sends no message.
  EXPECT_EQ(vm->status(), "error") << "not 暂无秘籍内容";
  EXPECT_EQ(vm->errorText(), "秘籍暂不可用");
  EXPECT_EQ(said->count(), 0);

  // Assigning a new ListReply also resets the refusal and the delay to their defaults.
  lists["default"] = {Json::array({cheatJson("a"), cheatJson("b")})};
  vm->retry();
  settle(2);
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(shownIds(), (QStringList{"a", "b"}));

  struct Case {
    const char* what;
    ListReply reply;
  };
  // Two ways to fail: a refusal with words, and a successful reply whose data is an object with no
  // list where the model reads one.
  const Case failures[] = {
      {"a refusal", {Json::array(), 0, QStringLiteral("服务繁忙")}},
      {"a reply of the wrong shape", {Json{{"items", Json::array()}}}},
  };
  // Two requests have gone out by now, the one of open() and the retry; each case adds one.
  int requests = 2;
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    said->clear();
    lists["default"] = c.reply;
    // Reloads by the pull gesture, let go at exactly the distance that counts. As articles are
    // already shown, the status stays "ready" and the failure arrives as one message.
    vm->released(CheatsPageModel::kPullDistance);
    settle(++requests);
    EXPECT_EQ(vm->status(), "ready");
    EXPECT_EQ(shownIds(), (QStringList{"a", "b"})) << "the articles stay";
    ASSERT_EQ(said->count(), 1);
    EXPECT_TRUE(said->front().at(0).toString().startsWith("加载失败: "));
  }
}

TEST_F(CheatsPageTest, AnUnreadableArticleIsLeftOutAndTheRestShown) {
  // The list is accepted inside a "data" object as well. The second entry has a number as its id
  // and the third is no object at all; both are skipped without failing the load.
  lists["default"].data = Json{{"data", Json::array({cheatJson("a"), Json{{"Id", 9}}, "x", cheatJson("d")})}};
  open();
  EXPECT_EQ(shownIds(), (QStringList{"a", "d"}));
}

TEST_F(CheatsPageTest, ComingBackFromAnArticleLoadsAgain) {
  lists["default"].data = Json::array({cheatJson("a", "", 1)});
  open();
  vm->openCheat("a");
  EXPECT_EQ(router.location(), "/cheats/detail/a");
  // Changed while the article is open, so a like count of 2 can only come from a second load.
  lists["default"].data = Json::array({cheatJson("a", "", 2, true)});
  route->markEntered();  // the article's page came off
  settle(2);
  EXPECT_EQ(vm->rows().front().toMap().value("likeCount").toInt(), 2);
  EXPECT_TRUE(vm->rows().front().toMap().value("liked").toBool());
}

// The article page against the same server.
class CheatsDetailPageTest : public CheatsPageTest {
 protected:
  void SetUp() override {
    CheatsPageTest::SetUp();
    // Both handlers return the field as it is when the request arrives, so `article` and `like`
    // have to be set before the call that asks for them.
    server->on("GET", "/v1/cheats/:id", [this](const RecordedRequest&) { return article; });
    server->on("POST", "/v1/cheats/:id/like", [this](const RecordedRequest&) { return like.delayed(likeDelayMs); });
  }
  void TearDown() override {
    // The article model is released before the base class takes down the route and container it
    // uses.
    detail.reset();
    CheatsPageTest::TearDown();
  }
  void openArticle() {
    route = std::make_unique<RouteLifecycle>();
    // The space in the id shows that it is percent-encoded in the path, as c%201.
    detail = std::make_unique<CheatsDetailPageModel>(container, &router, QStringLiteral("c 1"));
    detail->setRoute(route.get());
    detailSaid = std::make_unique<QSignalSpy>(detail.get(), &PageModel::message);
    route->markEntered();
    ASSERT_TRUE(test::waitUntil([&] { return detail->status() != "loading"; }));
  }
  void likeAndWait() {
    // liking() is already true when toggleLike() returns, so the wait below cannot end before the
    // request has run.
    detail->toggleLike();
    ASSERT_TRUE(test::waitUntil([&] { return !detail->liking(); }));
  }

  ScriptedReply article = ScriptedReply::ok(
      Json{{"Title", "备考"}, {"Content", "<p>正文</p>"}, {"ViewCount", 1}, {"LikeCount", 3}, {"HasLiked", false}});
  ScriptedReply like = ScriptedReply::ok();
  int likeDelayMs = 0;
  std::unique_ptr<CheatsDetailPageModel> detail;
  std::unique_ptr<QSignalSpy> detailSaid;
};

TEST_F(CheatsDetailPageTest, AnArticleShowsItsBodyKindAndTheViewsBeforeThisOne) {
  openArticle();
  EXPECT_EQ(server->requests().back().path, "/v1/cheats/c%201");
  EXPECT_EQ(detail->status(), "ready");
  EXPECT_EQ(detail->title(), "备考");
  EXPECT_TRUE(detail->bodyIsHtml());
  // The model shows one view less than the server sends: 1 becomes 0 here, and 5 becomes 4 below.
  EXPECT_EQ(detail->viewText(), "0 浏览");
  EXPECT_EQ(detail->likeText(), "3 点赞");

  const QString markdown = QStringLiteral("# 标题\n正文");
  // This reply uses lower-case keys and has no title, so the page falls back to its general one.
  article = ScriptedReply::ok(Json{{"content", markdown.toUtf8().toBase64().toStdString()}, {"viewCount", 5}});
  openArticle();
  EXPECT_EQ(detail->title(), "秘籍详情");
  EXPECT_EQ(detail->body(), markdown) << "a Base64 body is decoded";
  EXPECT_FALSE(detail->bodyIsHtml());
  EXPECT_EQ(detail->viewText(), "4 浏览");
}

TEST_F(CheatsDetailPageTest, AFailedArticleSaysWhy) {
  struct Case {
    ScriptedReply reply;
    const char* text;
  };
  // The server's own words are shown if there are any, and a short general text if not. A title
  // that is a number or a view count that is text makes the article unreadable, which has its own
  // wording.
  const Case cases[] = {
      {ScriptedReply::refuse("文章已下架"), "文章已下架"},
      {ScriptedReply::plain(Json{{"success", false}}), "加载失败"},
      {ScriptedReply::ok(Json{{"Title", 5}}), "秘籍加载失败，请稍后重试"},
      {ScriptedReply::ok(Json{{"ViewCount", "many"}}), "秘籍加载失败，请稍后重试"},
  };
  for (const Case& c : cases) {
    article = c.reply;
    openArticle();
    EXPECT_EQ(detail->status(), "error");
    EXPECT_EQ(detail->errorText(), QString::fromUtf8(c.text));
  }
}

TEST_F(CheatsDetailPageTest, ALikeFollowsTheServerAndSaysSoForASecond) {
  openArticle();
  struct Step {
    ScriptedReply reply;
    bool liked;
    const char* likes;
    const char* message;
    PageModel::MessageKind kind;
  };
  // The steps build on each other, starting from 3 likes. With no count in the reply the model
  // adds one, giving 4; then the server's 7 is taken over as the like is withdrawn; the refusal
  // changes nothing; the last reply says liked without a count, so 7 becomes 8.
  const Step steps[] = {
      {ScriptedReply::ok(), true, "4 点赞", "点赞成功", PageModel::MessageKind::Info},
      {ScriptedReply::ok(Json{{"likeCount", 7}}), false, "7 点赞", "已取消点赞", PageModel::MessageKind::Info},
      {ScriptedReply::refuse("请先登录"), false, "7 点赞", "请先登录", PageModel::MessageKind::Failure},
      {ScriptedReply::plain(Json{{"success", true}, {"hasLiked", true}, {"msg", "谢谢支持"}}), true, "8 点赞",
       "谢谢支持", PageModel::MessageKind::Info},
  };
  for (const Step& s : steps) {
    like = s.reply;
    detailSaid->clear();
    likeAndWait();
    EXPECT_EQ(detail->liked(), s.liked) << s.message;
    EXPECT_EQ(detail->likeText(), s.likes) << s.message;
    ASSERT_EQ(detailSaid->count(), 1);
    EXPECT_EQ(detailSaid->front().at(0).toString(), QString::fromUtf8(s.message));
    EXPECT_EQ(detailSaid->front().at(1).value<PageModel::MessageKind>(), s.kind);
    // Only the informing messages are checked for a display time, the signal's third argument.
    if (s.kind == PageModel::MessageKind::Info) {
      EXPECT_EQ(detailSaid->front().at(2).toInt(), CheatsDetailPageModel::kLikeMessageMs);
    }
  }
}

TEST_F(CheatsDetailPageTest, TheLikeButtonIsBusyWhileItsRequestRuns) {
  openArticle();
  // Keeps the first request open while the next two taps arrive.
  likeDelayMs = 300;
  detail->toggleLike();
  EXPECT_TRUE(detail->liking());
  detail->toggleLike();
  detail->toggleLike();
  ASSERT_TRUE(test::waitUntil([&] { return !detail->liking(); }));
  EXPECT_EQ(server->requestCount("/v1/cheats/c%201/like"), 1) << "quick taps send one request";
  EXPECT_TRUE(detail->liked());
  // One like on top of 3. Had the further taps been taken as toggles, more than one request would
  // have gone out.
  EXPECT_EQ(detail->likeText(), "4 点赞");
}

}  // namespace
}  // namespace pellbrook
