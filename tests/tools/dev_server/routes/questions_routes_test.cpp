/*
 * Tests the question sync routes over HTTP and takes the expected values from the dev server's own
 * seed bank. The helpers read the bank with SQL and the server with posts, so each test can set
 * one against the other. A client names the highest row version it holds, and the server answers
 * with a payload of lists or with "ok" when there is nothing newer. The other tests cover refused
 * requests and a restart of the server.
 */
#include "routes/questions_routes.h"

#include <gtest/gtest.h>

#include "support/dev_server_fixture.h"

namespace pellbrook {
namespace {

using test::DevServerTest;

const std::string kBankSubject = "sub-rs";

class QuestionsRoutesTest : public DevServerTest {
 protected:
  // MAX over no rows is NULL, which COALESCE turns into 0, so the conversion to qint64 always gets
  // a number.
  qint64 bankMaxVersion() {
    return devServer->seedBank()
        .rows("SELECT COALESCE(MAX(rowVersion), 0) AS v FROM Question WHERE subjectid = ?", {kBankSubject})[0]["v"]
        .get<qint64>();
  }
  qint64 bankQuestionCount() {
    return devServer->seedBank()
        .rows("SELECT COUNT(*) AS n FROM Question WHERE subjectid = ?", {kBankSubject})[0]["n"]
        .get<qint64>();
  }
  qint64 serverMaxVersion() {
    const Json reply = post(QStringLiteral("/v1/questions/max-version"), Json{{"subjectId", kBankSubject}});
    EXPECT_EQ(reply["success"], true) << reply.dump();
    return reply["questionMaxDate"].get<qint64>();
  }
  // The update payload the server sends in "msg" (JSON text), or null when
  // it says the client is up to date.
  Json update(const Json& lastClientRowVersion) {
    // The version is passed on as Json, not as a fixed type, because the tests send it both as
    // text and as a plain number.
    const Json reply = post(QStringLiteral("/v1/questions/list"),
                            Json{{"subjectId", kBankSubject}, {"lastClientRowVersion", lastClientRowVersion}});
    EXPECT_EQ(reply["code"], 0) << reply.dump();
    // "ok" becomes a null Json. Any other msg is JSON text inside a JSON string, so it has to be
    // parsed a second time.
    if (reply["msg"] == "ok") return nullptr;
    EXPECT_TRUE(reply["msg"].is_string());
    return Json::parse(reply["msg"].get<std::string>());
  }
};

TEST_F(QuestionsRoutesTest, TheServerIsAheadOfTheBuiltInBankByAFewRevisions) {
  const qint64 bankVersion = bankMaxVersion();
  // All revisions share one version, directly above the bank's: if the bank ends at 100, the
  // server reports 101 and the three revised rows carry 101.
  EXPECT_EQ(serverMaxVersion(), bankVersion + 1);

  // The client that holds the built-in bank receives only the revisions.
  const Json revisions = update(std::to_string(bankVersion));
  ASSERT_TRUE(revisions.is_object());
  ASSERT_EQ(revisions["questions"].size(), 3u);
  for (const Json& row : revisions["questions"]) {
    EXPECT_EQ(row["rowVersion"], bankVersion + 1);
    EXPECT_EQ(row["newwest"], 1);
    EXPECT_EQ(row["subjectId"], kBankSubject);
  }
  EXPECT_TRUE(revisions["chapters"].empty());

  // An up-to-date client is told so.
  EXPECT_TRUE(update(std::to_string(bankVersion + 1)).is_null());
  // Sent as a number this time, and beyond the server's own version: a client that is ahead is
  // also told it is up to date.
  EXPECT_TRUE(update(bankVersion + 5).is_null());
}

TEST_F(QuestionsRoutesTest, AnEmptyClientReceivesTheWholeSubject) {
  const Json everything = update("0");
  ASSERT_TRUE(everything.is_object());
  // The total equals the bank's own count although revisions are included, so a revision must
  // stand in for a question and not add one.
  EXPECT_EQ(qint64(everything["questions"].size()), bankQuestionCount());
  for (const char* list : {"chapters", "knowledgePoints", "testpapers"}) EXPECT_FALSE(everything[list].empty()) << list;
  for (const Json& row : everything["questions"]) {
    ASSERT_TRUE(row["lstAnswer"].is_array()) << row["id"];
    for (const Json& option : row["lstAnswer"]) {
      EXPECT_TRUE(option.contains("key") && option.contains("name")) << row["id"];
    }
  }
  // Choice questions keep their options.
  const auto choice = std::find_if(everything["questions"].begin(), everything["questions"].end(),
                                   [](const Json& row) { return row["type"] == 0; });
  // Stops the test here when no question has type 0, since the next line dereferences the
  // iterator.
  ASSERT_NE(choice, everything["questions"].end());
  EXPECT_FALSE((*choice)["lstAnswer"].empty());
}

TEST_F(QuestionsRoutesTest, BadRequestsAreRefused) {
  // A missing version is refused with the same message as one that is not a number, while a
  // missing subject has a message of its own.
  const std::vector<std::pair<Json, const char*>> cases = {
      {Json{{"lastClientRowVersion", "0"}}, "缺少科目参数"},
      {Json{{"subjectId", kBankSubject}, {"lastClientRowVersion", "abc"}}, "版本参数错误"},
      {Json{{"subjectId", kBankSubject}}, "版本参数错误"},
  };
  for (const auto& [body, message] : cases) {
    const Json reply = post(QStringLiteral("/v1/questions/list"), body);
    EXPECT_EQ(reply["success"], false) << body.dump();
    EXPECT_EQ(reply["msg"], message) << body.dump();
  }
  // An unknown subject is not an error on this route: its highest version is simply 0.
  const Json unknown = post(QStringLiteral("/v1/questions/max-version"), Json{{"subjectId", "no-such-subject"}});
  EXPECT_EQ(unknown["questionMaxDate"], 0);
}

TEST_F(QuestionsRoutesTest, RevisionsStayTheSameAcrossRestarts) {
  // The whole payload is kept, not just its version, so a revised row whose content changed with a
  // restart would show up as a difference.
  const Json before = update(std::to_string(bankMaxVersion()));
  startServer();
  EXPECT_EQ(update(std::to_string(bankMaxVersion())), before);
}

}  // namespace
}  // namespace pellbrook
