/*
 * Tests the chapter list's model from the HTTP reply to the rows and status that the page shows.
 * The model starts loading when it is constructed, so a test scripts the reply first, creates the
 * model and waits for its status to change. A later script changes what the next request gets,
 * which is how retrying and returning to the page are checked.
 */
#include "ui/pages/chapter_list/chapter_list_page_model.h"

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/storage/preferences_provider.h"
#include "support/api_test_fixture.h"
#include "support/raw_http.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "utils/friendly_error.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kFlat = QStringLiteral("/v1/chapters/list-flat");

class ChapterListPageModelTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    auto init = std::shared_ptr<InitApiService>(new InitApiService(*client));
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(),
        initApiServiceProvider.overrideWith([init](state::Ref&) { return init; })});
  }
  void TearDown() override {
    // Released before the base fixture tears down the client and prefs that the providers were
    // built on.
    container.reset();
    ApiTestFixture::TearDown();
  }

  void scriptFlat(Json reply) {
    // The reply is captured by value because the handler runs later, after the caller's Json is
    // gone.
    server->on("POST", kFlat, [reply](const RecordedRequest&) { return ScriptedReply::plain(reply); });
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
};

// Progress is `done` divided by `count`, so 4 of 10 gives 0.4. The accuracy of 62.25 is shown with
// one decimal, as 62.3%.
Json chapter(const char* id, qint64 count, qint64 done) {
  return Json{{"id", id}, {"name", std::string("第") + id + "章"}, {"count", count}, {"doCount", done},
              {"accuracy", 62.25}, {"order", nullptr}};
}

TEST_F(ChapterListPageModelTest, ARefusedListIsAnErrorWithRetryNotAnEmptyCatalogue) {
  scriptFlat(Json{{"success", false}, {"msg", "服务维护中"}});
  ChapterListPageModel vm(container, "s1", &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() != "loading"; }));
  EXPECT_EQ(vm.status(), QStringLiteral("error"));
  EXPECT_TRUE(vm.errorText().contains(QStringLiteral("服务维护中")));

  scriptFlat(Json{{"success", true}, {"data", Json::array({chapter("1", 10, 4)})}});
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  const QVariantMap row = vm.chapters().front().toMap();
  EXPECT_EQ(row.value("countText").toString(), QStringLiteral("共 10 题"));
  EXPECT_EQ(row.value("accuracyText").toString(), QStringLiteral("正确率: 62.3%"));
  EXPECT_DOUBLE_EQ(row.value("progress").toDouble(), 0.4);

  // A successful reply with null data means there are no chapters; only a refused one is an error.
  scriptFlat(Json{{"success", true}, {"data", nullptr}});
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
}

TEST_F(ChapterListPageModelTest, StatisticsAreFetchedAgainWhenTheUserComesBack) {
  scriptFlat(Json{{"success", true}, {"data", Json::array({chapter("1", 10, 4)})}});
  ChapterListPageModel vm(container, "s1", &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));

  vm.openChapter("1", "第 1 章");
  EXPECT_EQ(router.location(), QStringLiteral("/question_bank/subject/s1/chapter/1?name=%E7%AC%AC%201%20%E7%AB%A0"));
  // Scripted before the pop, because returning to the page is what triggers the second request.
  scriptFlat(Json{{"success", true}, {"data", Json::array({chapter("1", 10, 9)})}});
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(test::waitUntil([&] {
    // The new 9 of 10 gives 0.9 and passes, while the old 0.4 does not, so the wait ends only on
    // fresh data.
    return !vm.chapters().isEmpty() && vm.chapters().front().toMap().value("progress").toDouble() > 0.85;
  }));
  EXPECT_EQ(server->requestCount(kFlat), 2);
}

// A hostile or broken server answers with 100,000 nested arrays, plain or
// sealed: the page shows its short message with a retry (the app used to run
// out of stack here), and the next answer is read as usual.
class NestingBombTest : public ChapterListPageModelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NestingBombTest, EndsInAFriendlyErrorAndTheRetryWorks) {
  QByteArray body = test::nestingBomb();
  // In the sealed run the outer JSON is small and valid; the deep nesting appears only after
  // decryption, so the second parse has to be limited too.
  if (GetParam()) {
    body = QByteArray::fromStdString(
        Json{{"encrypted", secureCrypto().encryptAesGcm(std::string_view(body.toStdString()))}}.dump());
  }
  // Sent as raw bytes, since scriptFlat() would need the body as a Json value first.
  server->on("POST", kFlat, [body](const RecordedRequest&) { return ScriptedReply::bytes(body); });
  ChapterListPageModel vm(container, "s1", &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() != "loading"; }));
  EXPECT_EQ(vm.status(), QStringLiteral("error"));
  EXPECT_EQ(friendlyErrorMessage(vm.errorText()), QStringLiteral("章节数据暂时无法加载，请稍后重试"));

  scriptFlat(Json{{"success", true}, {"data", Json::array({chapter("1", 10, 4)})}});
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
}

// Bool() runs the test twice: false sends the plain body, true the sealed one.
INSTANTIATE_TEST_SUITE_P(PlainAndSealed, NestingBombTest, ::testing::Bool());

}  // namespace
}  // namespace pellbrook
