// The feature-request pages against the dev server, as a user goes through
// them: the wall in its three orders and into page 2, votes on the wall and
// on a request's page and back, a comment, and a new request that shows on
// the wall at once when the server approves it.
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/areas/feature_requests/feature_request_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/feature_requests/create_feature_request_page_model.h"
#include "ui/pages/feature_requests/feature_request_detail_page_model.h"
#include "ui/pages/feature_requests/feature_request_list_page_model.h"

namespace pellbrook {
namespace {

// Joins the dev server to the state container and router that the page models use, with a
// signed-in member ready. Page models built on this container send their requests through the
// fixture's client, so votes and comments reach the real routes.
class FeatureRequestFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    // Set before the base set-up, which starts the server, so that new requests are approved
    // without a reviewer.
    approveRequests = true;
    DevServerTest::SetUp();
    registerAccount(QStringLiteral("13800138010"), QStringLiteral("secret12"));
    const Json signedIn = login(QStringLiteral("13800138010"), QStringLiteral("secret12"));
    keepTokens(signedIn, false);
    // The current user is restored from this saved entry, so it must be written before the
    // container is created and the provider is read.
    prefs->setString(QStringLiteral("user_data"), QString::fromStdString(get(QStringLiteral("/v1/auth/user")).dump()));
    // The overrides capture this plain pointer and don't own the client, which therefore has to
    // outlive the container.
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("member")),
        featureRequestApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<FeatureRequestApiService>(*c); }),
        authApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AuthApiService>(*c); }),
        currentUserWithoutAnalytics()});
    auto user = container->read(currentUserProvider);
    // Restoring finishes some time after the provider is first read; signedIn is meaningful only
    // once it is done.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    ASSERT_TRUE(user->signedIn());
    router.go(QStringLiteral("/requests"));
  }
  void TearDown() override {
    // Released before the base tear-down, so that the services holding the client go first.
    container.reset();
    DevServerTest::TearDown();
  }

  // Adds what a page model announces to messages. The model is also the connection's context
  // object, so the connection ends with it. The wall and the inner pages share one list, which is
  // why the test clears it between steps.
  template <class Model>
  void hear(Model& vm) {
    QObject::connect(&vm, &PageModel::message, &vm, [this](const QString& text, PageModel::MessageKind) {
      messages << text;
    });
  }
  // Both conditions are needed: before the first load begins the footer may not say loading yet,
  // but there are no rows either.
  bool settled(const FeatureRequestListPageModel& vm) {
    return test::waitUntil([&] { return vm.footer() != QLatin1String("loading") && !vm.rows().isEmpty(); });
  }
  // Looks a row up by id, since its position may change when the wall reloads. An id that isn't
  // listed gives an empty map, which reads as not voted with 0 votes.
  static QVariantMap rowOf(const FeatureRequestListPageModel& vm, const QString& id) {
    for (const QVariant& r : vm.rows()) {
      if (r.toMap().value("id").toString() == id) return r.toMap();
    }
    return {};
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  RouteLifecycle wallRoute;
  QStringList messages;
};

TEST_F(FeatureRequestFlowTest, BrowseVoteCommentAndCreate) {
  FeatureRequestListPageModel wall(container, &router);
  wall.setRoute(&wallRoute);
  hear(wall);
  // Entering the route is what sets the first load going, so the route and the message listener
  // are attached before it.
  wallRoute.markEntered();
  ASSERT_TRUE(settled(wall));
  EXPECT_EQ(wall.rows().size(), 20);

  // The three orders, each from its first page.
  QStringList firsts;
  // The default order comes last, so the paging and voting below run on it.
  for (const char* key : {"hot", "new", "default"}) {
    wall.chooseSort(QString::fromLatin1(key));
    ASSERT_TRUE(test::waitUntil([&] { return wall.footer() != QLatin1String("loading"); }));
    firsts << wall.rows().front().toMap().value("id").toString();
  }
  EXPECT_EQ(firsts.size(), 3);
  // Different first rows for hot and new show that the choice really changes the order and not
  // just the selected key.
  EXPECT_NE(firsts[0], firsts[1]);

  // Into page 2, to its end.
  wall.scrolled(1000, 1000);
  ASSERT_TRUE(test::waitUntil([&] { return wall.footer() == QLatin1String("end"); }));
  EXPECT_GT(wall.rows().size(), 20);

  // A vote on the wall shows at once and stays.
  const QVariantMap first = wall.rows().front().toMap();
  const QString id = first.value("id").toString();
  // Kept from before the vote as the base for the later counts: votes + 1 after voting, votes
  // again after withdrawing.
  const qint64 votes = first.value("voteCount").toLongLong();
  wall.vote(id);
  // Checked without waiting, so the mark must appear before the server has answered. The message
  // awaited next confirms the answer, and the count is then read again.
  EXPECT_TRUE(rowOf(wall, id).value("voted").toBool());
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains(QStringLiteral("操作成功")); }));
  EXPECT_EQ(rowOf(wall, id).value("voteCount").toLongLong(), votes + 1);

  // On the request's page: the vote is withdrawn there, and a comment given.
  wall.openRequest(id);
  EXPECT_EQ(router.location(), QStringLiteral("/feature-request/detail/") + id);
  {
    // Declared before the page model so that it is destroyed after it. The enclosing block ends
    // the page before the wall is entered again.
    RouteLifecycle route;
    FeatureRequestDetailPageModel detail(container, id, &router);
    detail.setRoute(&route);
    hear(detail);
    route.markEntered();
    ASSERT_TRUE(test::waitUntil([&] { return detail.status() == QLatin1String("ready"); }));
    // The page must already know about the vote given on the wall. With 7 votes at the start it
    // reads 已支持 (8), and after the withdrawal 支持 (7).
    EXPECT_EQ(detail.detail().value("voteText").toString(), QStringLiteral("已支持 (%1)").arg(votes + 1));
    // The wall's vote left the same success text in the list; clearing it lets the check below
    // require exactly one new message.
    messages.clear();
    detail.vote();
    ASSERT_TRUE(test::waitUntil(
        [&] { return detail.detail().value("voteText").toString() == QStringLiteral("支持 (%1)").arg(votes); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("操作成功")});

    const QString heading = detail.detail().value("commentHeading").toString();
    // The surrounding spaces are deliberate: the comment that comes back must be trimmed.
    detail.setCommentText(QStringLiteral("  这个很实用 "));
    detail.send();
    ASSERT_TRUE(test::waitUntil([&] { return !detail.sending(); }));
    ASSERT_TRUE(test::waitUntil([&] {
      return !detail.comments().isEmpty() &&
             detail.comments().back().toMap().value("content").toString() == QStringLiteral("这个很实用");
    }));
    // The heading is compared with the one saved before sending, so it has to change as well as
    // the list.
    ASSERT_TRUE(test::waitUntil([&] { return detail.detail().value("commentHeading").toString() != heading; }));
    ASSERT_TRUE(router.pop());
  }
  // Back on the wall: it refreshes, so the next tap gives the vote again.
  wallRoute.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return !rowOf(wall, id).value("voted").toBool(); }));
  EXPECT_EQ(rowOf(wall, id).value("voteCount").toLongLong(), votes);

  // A new request, approved at once, is the newest on the wall.
  wall.addRequest();
  EXPECT_EQ(router.location(), QStringLiteral("/feature-request/create"));
  {
    CreateFeatureRequestPageModel form(container, &router);
    hear(form);
    // Cleared so that the wait after submit ends on the form's own message.
    messages.clear();
    form.setTitle(QStringLiteral("题目收藏支持备注"));
    form.setDescription(QStringLiteral("收藏题目时想写一句为什么收藏。"));
    form.setTags(QStringLiteral("收藏,笔记"));
    form.submit();
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    // The text speaks of waiting for approval even though this server approves at once; the wall
    // check below shows the request is already public.
    EXPECT_EQ(messages, QStringList{QStringLiteral("提交成功，审核通过后将显示在需求墙")});
  }
  // The test never pops the route here: a successful submit returns to the wall by itself.
  EXPECT_EQ(router.location(), QStringLiteral("/requests"));
  wall.chooseSort(QStringLiteral("new"));
  wallRoute.markEntered();
  // Waits for the title as well as the end of loading, because the rows from before the reload
  // could still be showing.
  ASSERT_TRUE(test::waitUntil([&] {
    return wall.footer() != QLatin1String("loading") &&
           wall.rows().front().toMap().value("title").toString() == QStringLiteral("题目收藏支持备注");
  }));
  const QVariantMap created = wall.rows().front().toMap();
  EXPECT_EQ(created.value("statusLabel").toString(), QStringLiteral("待处理"));
  // The tags were typed as one comma-separated string and come back as a list of two.
  EXPECT_EQ(created.value("tags").toStringList(), (QStringList{"收藏", "笔记"}));
}

}  // namespace
}  // namespace pellbrook
