/*
 * Checks that the update page opens when the server's question version for a subject is higher
 * than the highest one in the local bank. The fixture writes a small bank and points the app's
 * endpoint at a local scripted server; serve() sets the reply, and check() runs the checker to its
 * end and returns the locations it opened.
 */
#include "services/question_update_checker.h"

#include <gtest/gtest.h>

#include "data/api/api_endpoint_config.h"
#include "data/storage/sqlite_provider.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::ScriptedReply;

class QuestionUpdateCheckerTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    // Subject s1 has rows with versions 5 and 3, so its local version is 5. Subject s2 has none.
    test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
        "INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1);"
        "INSERT INTO Question (id, subjectid, rowVersion) VALUES ('q1', 's1', 5), ('q2', 's1', 3);"));
    DatabaseService::resetForTesting();
    // The checker makes a client of its own: it finds this server the way the app finds its own.
    qputenv("PELLBROOK_API_BASE_URL", server->baseUrl().toUtf8());
    // Reset after the variable is set, so that the address is looked up again and not kept from an
    // earlier test. TearDown likewise removes the variable before its reset.
    ApiEndpointConfig::resetForTesting();
  }
  void TearDown() override {
    DatabaseService::resetForTesting();
    qunsetenv("PELLBROOK_API_BASE_URL");
    ApiEndpointConfig::resetForTesting();
    ApiTestFixture::TearDown();
  }

  void serve(ScriptedReply reply) {
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/questions/max-version"),
               [reply](const auto&) { return reply; });
  }
  // The locations the checker opened on top of `page`.
  QStringList check(QObject* page, const QString& subjectId = QStringLiteral("s1")) {
    // Shared with the callback, so the list stays valid for as long as the checker holds on to the
    // callback.
    auto opened = std::make_shared<QStringList>();
    test::waitFor(QuestionUpdateChecker::checkAndNavigate(
        page, [opened](const QString& location) { *opened << location; }, subjectId));
    return *opened;
  }

  test::DataFolderFixture folder;
  QObject page;
};

TEST_F(QuestionUpdateCheckerTest, OpensTheUpdatePageOnlyWhenTheServerIsAhead) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool opens;
  };
  // Against the local 5, 6 and the text "9" open the page, while 5 and 4 do not. The version may
  // be a number or text, and may sit under "msg". Replies without a usable version and server
  // errors open nothing.
  const std::vector<Case> cases{
      {"data ahead", ScriptedReply::ok(Json{{"questionMaxDate", 6}}), true},
      {"data as text, equal", ScriptedReply::ok(Json{{"questionMaxDate", "5"}}), false},
      {"data behind", ScriptedReply::ok(Json{{"questionMaxDate", 4}}), false},
      {"msg object ahead", ScriptedReply{.json = Json::parse(R"({"code": 0, "msg": {"questionMaxDate": "9"}})")}, true},
      {"unparsable", ScriptedReply::ok(Json{{"questionMaxDate", "v9"}}), false},
      {"missing", ScriptedReply::ok(Json{{"other", 1}}), false},
      {"no object to read", ScriptedReply::ok(), false},
      {"server error", ScriptedReply::plain(Json{{"code", 500}, {"msg", "boom"}}, 500), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.reply);
    EXPECT_EQ(check(&page), c.opens ? QStringList{"/question-update"} : QStringList{});
  }
  const auto sent = server->requests(QStringLiteral("/v1/questions/max-version"));
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.first().body.dump(), R"({"subjectId":"s1"})");
  EXPECT_TRUE(folder.logged(QStringLiteral("检查题库更新失败: 服务暂时不可用，请稍后重试")));
}

TEST_F(QuestionUpdateCheckerTest, ASubjectWithoutRowsIsBehindAnyVersion) {
  serve(ScriptedReply::ok(Json{{"questionMaxDate", 1}}));
  EXPECT_EQ(check(&page, QStringLiteral("s2")), QStringList{"/question-update"});
}

TEST_F(QuestionUpdateCheckerTest, NothingOpensOnceTheCallingPageIsGone) {
  // 99 is far ahead of 5, so the page would open if the caller still existed. The delay leaves
  // time to destroy it while the reply is outstanding.
  serve(ScriptedReply::ok(Json{{"questionMaxDate", 99}}).delayed(150));
  auto leaving = std::make_unique<QObject>();
  auto opened = std::make_shared<QStringList>();
  auto task = QuestionUpdateChecker::checkAndNavigate(
      leaving.get(), [opened](const QString& location) { *opened << location; }, QStringLiteral("s1"));
  leaving.reset();
  test::waitFor(std::move(task));
  // Shows that the request did go out, so the empty list comes from the missing page and not from
  // a check that never ran.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/questions/max-version")), 1);
  EXPECT_TRUE(opened->isEmpty());
}

}  // namespace
}  // namespace pellbrook
