/*
 * Checks how the favourites service joins the server's list of favourite ids with the questions in
 * a local bank. The fixture writes a small bank, opens it read-only and gives it to the service
 * along with an API service on the test client; a test then scripts a reply and looks at what the
 * service makes of it. Refused and failed replies must end in empty results, not in exceptions.
 */
#include <gtest/gtest.h>

#include "data/areas/favorites/favorite_api_service.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// Ids are trimmed, blanks and duplicates dropped, and the first occurrence sets the order. In the
// first row 12 and " 12 " become one "12", and the null and the object without a known key are
// skipped. When an object has both keys, questionId wins over id, even if it comes second.
TEST(FavoritesServiceIdsTest, IdListsAreReadLeniently) {
  struct Case {
    const char* name;
    const char* json;
    QStringList ids;
  };
  const std::vector<Case> cases = {
      {"objects and values", R"([{"QuestionId":12}," 12 ","",null,{"questionid":"a"},{"other":1},7])", {"12", "a", "7"}},
      {"key order", R"([{"id":"x","questionId":"y"}])", {"y"}},
      {"comma text", R"(" q1 , q2,,q1 ,q3")", {"q1", "q2", "q3"}},
      {"number", R"(42)", {"42"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FavoritesService::readQuestionIds(Json::parse(c.json)), c.ids) << c.name;
}

class FavoritesServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    const QString bank = dir.filePath(QStringLiteral("question.db"));
    // q3 belongs to another subject, and orderNum runs against the order of the ids, so both
    // filtering and sorting show in the result.
    test::writeQuestionBank(bank, QStringLiteral(R"SQL(
      INSERT INTO Question (id, title, type, subjectid, orderNum) VALUES
        ('q1', '一', 0, 's1', 1), ('q2', '二', 0, 's1', 3), ('q3', '三', 0, 's2', 2);
    )SQL"));
    // Read-only mode doesn't create a database, so the bank has to be written first.
    db = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadOnly));
    service = std::make_unique<FavoritesService>(db, std::make_shared<FavoriteApiService>(*client));
  }
  // The service shares ownership of the database, so it goes first; only then can the reset of db
  // release the connection, ahead of the base clean-up.
  void TearDown() override {
    service.reset();
    db.reset();
    ApiTestFixture::TearDown();
  }
  void listReply(const ScriptedReply& reply) {
    server->on("GET", "/v1/favorites/list/s1", [reply](const RecordedRequest&) { return reply; });
  }

  std::shared_ptr<SqliteDatabase> db;
  std::unique_ptr<FavoritesService> service;
};

TEST_F(FavoritesServiceTest, ListsOnlyWhatTheServerConfirms) {
  // A blank subject gives an empty list without asking the server.
  EXPECT_TRUE(test::waitFor(service->getFavoriteQuestionIds(QStringLiteral("  "))).isEmpty());
  EXPECT_EQ(server->requests().size(), 0);

  // "gone" is not in the bank and q3 is of subject s2, which leaves q2 (orderNum 3) before q1
  // (orderNum 1).
  listReply(ScriptedReply::ok(Json{{"questionIds", Json::parse(R"(["q1","gone","q2","q3"])")}}));
  // Highest orderNum first; ids of another subject or missing locally are left out.
  const auto questions = test::waitFor(service->getFavoriteQuestions(QStringLiteral("s1")));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].id(), QStringLiteral("q2"));
  EXPECT_EQ(questions[1].id(), QStringLiteral("q1"));

  // The refusal carries an id on purpose: it must be ignored.
  ScriptedReply refused;
  refused.json = Json{{"code", 3}, {"msg", "no"}, {"data", {{"questionIds", {"q1"}}}}};
  listReply(refused);
  EXPECT_TRUE(test::waitFor(service->getFavoriteQuestionIds(QStringLiteral("s1"))).isEmpty());
  listReply(ScriptedReply::plain(Json{{"questionIds", {"q1"}}}));  // no `success` at all
  EXPECT_TRUE(test::waitFor(service->getFavoriteQuestionIds(QStringLiteral("s1"))).isEmpty());
  listReply(ScriptedReply::plain(Json::object(), 500));
  EXPECT_TRUE(test::waitFor(service->getFavoriteQuestions(QStringLiteral("s1"))).empty());
}

// No value is kept apart from false: false is the server saying that the question is no longer a
// favourite, no value means that it gave no usable answer.
TEST_F(FavoritesServiceTest, ToggleReportsTheServersFlagOrNothing) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<bool> flag;
  };
  ScriptedReply refused;
  refused.json = Json{{"code", 1}, {"msg", "no"}};
  const std::vector<Case> cases = {
      {"on", ScriptedReply::ok(Json{{"isFavorited", true}}), true},
      {"off", ScriptedReply::ok(Json{{"isFavorited", false}}), false},
      {"flag absent", ScriptedReply::ok(Json::object()), std::nullopt},
      {"flag not a bool", ScriptedReply::ok(Json{{"isFavorited", "true"}}), std::nullopt},
      {"refused", refused, std::nullopt},
      {"unreachable", ScriptedReply::plain(Json::object(), 503), std::nullopt},
  };
  for (const auto& c : cases) {
    server->on("POST", "/v1/favorites/toggle", [reply = c.reply](const RecordedRequest&) { return reply; });
    EXPECT_EQ(test::waitFor(service->toggleFavorite(QStringLiteral("q1"), QStringLiteral("s1"), QStringLiteral("c1"))),
              c.flag)
        << c.name;
  }
  // Takes the first request; each row sends the same arguments.
  const auto sent = server->requests(QStringLiteral("/v1/favorites/toggle")).front().body;
  EXPECT_EQ(sent["questionId"], "q1");
  EXPECT_EQ(sent["chapterId"], "c1");
}

}  // namespace
}  // namespace pellbrook
