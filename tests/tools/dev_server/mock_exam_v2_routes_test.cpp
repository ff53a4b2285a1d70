/*
 * Sends operations to the dev server's mock-exam service and checks both its answers and its
 * refusals. SetUp() signs a member in and notes the user and session ids; openApi() then builds a
 * client from the tokens kept at that moment, ask() returns an operation's answer, and refusal()
 * turns a fault into a reason and status that can be compared. The tests cover identity, paging,
 * the life of an exam with its revision and lease checks, separation of users, and the switch for
 * new exams.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "data/api/jwt_claims.h"
#include "data/areas/mock_exam/mock_exam_api.h"
#include "data/areas/mock_exam/mock_exam_listing.h"
#include "data/storage/secure_storage_service.h"
#include "support/dev_server_fixture.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

// The mock-exam service of the dev server, driven through the app's own
// mock-exam client and its operation table.
class MockExamV2RoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    signInMember();
  }

  void signInMember() {
    registerAccount(QStringLiteral("13800138000"), QStringLiteral("secret-1"));
    const Json reply = login(QStringLiteral("13800138000"), QStringLiteral("secret-1"));
    ASSERT_EQ(reply["success"], true) << reply.dump();
    keepTokens(reply, false);
    // The session id comes from the login reply and the user id from the user record, so the token
    // test compares the claims with values obtained elsewhere.
    session = QString::fromStdString(reply["sid"].get<std::string>());
    test::waitFor(SecureStorageService::getDeviceId());
    userId = QString::fromStdString(get(QStringLiteral("/v1/auth/user"))["id"].get<std::string>());
  }

  // The client keeps the identity it was opened with. After another member signs in, or the server
  // is started again, a new one has to be opened.
  std::shared_ptr<MockExamApi> openApi() {
    MockExamDecrypt decrypt = [](const QString& text) { return secureCrypto().decryptResponse(text); };
    return test::waitFor(
        MockExamApi::open(decrypt, mockExamHttpTransport(devServer->baseUrl()), devServer->baseUrl()));
  }

  Json ask(const std::shared_ptr<MockExamApi>& api, const Json& operation) {
    return test::waitFor(api->request(mockExamRequest(operation)));
  }

  // Gives the fault's reason and status, or an empty reason and 0 when the operation was accepted.
  // Other exceptions pass through and fail the test.
  std::pair<QString, int> refusal(const std::shared_ptr<MockExamApi>& api, const Json& operation) {
    try {
      ask(api, operation);
    } catch (const MockExamFault& fault) {
      return {fault.reason(), fault.status()};
    }
    return {};
  }

  QString userId;
  QString session;
};

// The dev server's tokens name the user as "sub" and the session as "sid".
TEST_F(MockExamV2RoutesTest, TokensNameTheUserAndTheSession) {
  const auto record = test::waitFor(SecureStorageService::readAuthTokens());
  ASSERT_TRUE(record);
  const auto claims = jwtPayload(record->accessToken);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"], userId.toStdString());
  EXPECT_EQ((*claims)["sid"], session.toStdString());
  const auto api = openApi();
  EXPECT_EQ(api->userId(), userId);
  // The client reports the same two ids as the token's claims.
  EXPECT_EQ(api->sessionId(), session);
  // A refreshed pair names the same.
  const Json renewed = post(QStringLiteral("/v1/auth/refresh"), Json{{"RefreshToken", record->refreshToken.toStdString()},
                                                                     {"DeviceId", "device-1"},
                                                                     {"ClientType", "APP"}});
  // The new pair is only decoded here, not kept.
  const auto renewedClaims = jwtPayload(QString::fromStdString(renewed["access_token"].get<std::string>()));
  ASSERT_TRUE(renewedClaims);
  EXPECT_EQ((*renewedClaims)["sub"], userId.toStdString());
  EXPECT_EQ((*renewedClaims)["sid"], session.toStdString());
}

// Papers come from the built-in bank by subject and kind, paged to the end.
TEST_F(MockExamV2RoutesTest, PapersAreListedByKindAndPagedToTheEnd) {
  const auto api = openApi();
  // The whole object is compared, so an additional field would fail this too.
  EXPECT_EQ(ask(api, Json{{"type", "capabilities"}}), (Json{{"protocol", 2}, {"newExamsEnabled", true}}));
  struct Case {
    const char* subject;
    const char* kind;
    std::vector<std::string> ids;
  };
  // The same subject gives different papers for each kind, and a kind without papers gives an
  // empty list rather than a refusal.
  const Case cases[] = {
      {"sub-wg", "objective", {"wg-p2022", "wg-p2023"}},
      {"sub-rs", "objective", {"rs-p2023a"}},
      {"sub-rs", "case", {"rs-p2023b"}},
      {"sub-jg", "objective", {"jg-p2023"}},
      {"sub-jg", "essay", {"jg-p2023e"}},
      {"sub-wg", "essay", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subject) + " " + c.kind);
    std::vector<std::string> ids;
    // A limit of 1 forces paging even with two papers: for "sub-wg" the first answer holds
    // wg-p2022, and its cursor leads to wg-p2023.
    Json operation = {{"type", "papers"}, {"subjectId", c.subject}, {"kind", c.kind}, {"limit", 1}};
    // The bound stops a cursor that never becomes null from looping for ever.
    for (int page = 0; page < 10; ++page) {
      const Json answer = ask(api, operation);
      ASSERT_LE(answer["items"].size(), 1u);
      for (const Json& item : answer["items"]) {
        // Read through the app's own parser, so the test also shows that the server's form suits
        // the client.
        const MockExamPaper paper = MockExamPaper::parse(item, QString::fromLatin1(c.subject), QString::fromLatin1(c.kind));
        EXPECT_GT(paper.durationSeconds, 0);
        // Durations are whole minutes.
        EXPECT_EQ(paper.durationSeconds % 60, 0);
        ids.push_back(paper.id.toStdString());
      }
      if (answer["nextAfterId"].is_null()) break;
      // The cursor goes back unchanged as the place to continue from.
      operation["afterId"] = answer["nextAfterId"];
    }
    EXPECT_EQ(ids, c.ids);
  }
  EXPECT_EQ(refusal(api, Json{{"type", "papers"}, {"subjectId", "sub-rs"}, {"kind", "objective"}, {"afterId", "zz"}})
                .first,
            QString()) << "an unknown cursor is an empty page";
}

// One key starts one exam; the exam is drafted, submitted and read back, and
// then shows in the history, the wrong questions, the figures and its record.
TEST_F(MockExamV2RoutesTest, AnExamRunsFromStartToHistory) {
  const auto api = openApi();
  const Json start = {{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", "rs-p2023a"}, {"idempotencyKey", "k-1"}};
  const Json exam = ask(api, start);
  const std::string id = exam["id"].get<std::string>();
  EXPECT_EQ(ask(api, start)["id"], id) << "the same key gives the same exam";
  // The same key with a different paper is not a repeat but a conflict, and must not return the
  // first exam.
  Json otherPaper = start;
  otherPaper["paperId"] = "rs-p2023b";
  EXPECT_EQ(refusal(api, otherPaper), std::make_pair(QStringLiteral("idempotency_key_reused"), 409));
  EXPECT_EQ(exam["state"], "active");
  EXPECT_EQ(exam["paper"]["durationSeconds"], 150 * 60);

  const Json read = ask(api, Json{{"type", "read"}, {"id", id}});
  EXPECT_EQ(read["id"], id);
  EXPECT_EQ(read["paper"]["subjectId"], "sub-rs");
  // These two numbers are the starting point for the writes below, which must name the revision
  // and lease they build on.
  EXPECT_EQ(read["revision"], 0);
  EXPECT_EQ(read["leaseVersion"], 1);

  // Builds a draft or a submit with the same two answers each time, so the writes differ only in
  // type, operation id, revision and lease.
  const auto write = [&](const char* type, const char* operationId, int revision, int lease) {
    return Json{{"type", type},
                {"id", id},
                {"request",
                 {{"operationId", operationId},
                  {"revision", revision},
                  {"leaseVersion", lease},
                  {"draft", {{"q0001", "A"}, {"q0003", "B"}}}}}};
  };
  EXPECT_EQ(ask(api, write("draft", "op-1", 0, 1))["revision"], 1);
  // The request still names revision 0, which is out of date by now. It succeeds because a known
  // operation id is answered before the revision is compared.
  EXPECT_EQ(ask(api, write("draft", "op-1", 0, 1))["revision"], 1) << "a repeated operation gets its answer";
  // A new operation id with the old revision: the exam is at 1, so the write is refused.
  EXPECT_EQ(refusal(api, write("draft", "op-2", 0, 1)), std::make_pair(QStringLiteral("revision_conflict"), 409));
  // The revision is right here, so the refusal can only come from the lease, 2 instead of 1.
  EXPECT_EQ(refusal(api, write("draft", "op-3", 1, 2)), std::make_pair(QStringLiteral("lease_lost"), 409));
  EXPECT_EQ(refusal(api, Json{{"type", "result"}, {"id", id}}), std::make_pair(QStringLiteral("exam_not_submitted"), 409));

  // Revision 1 is still accepted, so neither refused draft moved the exam on.
  const Json submitted = ask(api, write("submit", "op-4", 1, 1));
  EXPECT_EQ(submitted["state"], "submitted");
  // Of the two answers only q0001 is right; q0003 turns up among the wrong questions below.
  EXPECT_EQ(submitted["score"], 1);
  EXPECT_EQ(submitted["rightCount"], 1);
  // Reading the result later gives exactly what the submit returned.
  EXPECT_EQ(ask(api, Json{{"type", "result"}, {"id", id}}), submitted);
  // Once submitted, an exam takes no more drafts.
  EXPECT_EQ(refusal(api, write("draft", "op-5", 2, 1)), std::make_pair(QStringLiteral("exam_not_active"), 409));

  const Json history = ask(api, Json{{"type", "history"}, {"subjectId", "sub-rs"}});
  ASSERT_EQ(history["items"].size(), 1u);
  EXPECT_TRUE(history["nextCursor"].is_null());
  const MockExamPaper entry = MockExamPaper::parseHistory(history["items"][0], QStringLiteral("sub-rs"));
  EXPECT_EQ(entry.id.toStdString(), id);
  EXPECT_EQ(entry.state, QStringLiteral("submitted"));

  std::vector<std::string> wrong;
  const Json wrongAnswer = ask(api, Json{{"type", "wrong-questions"}, {"subjectId", "sub-rs"}, {"limit", 100}});
  SCOPED_TRACE(wrongAnswer.dump());
  for (const Json& item : wrongAnswer["items"]) {
    wrong.push_back(item["questionId"].get<std::string>());
  }
  // Searched for instead of comparing the full list, so other entries, such as unanswered
  // questions, do not matter.
  EXPECT_NE(std::find(wrong.begin(), wrong.end(), "q0003"), wrong.end());
  EXPECT_EQ(std::find(wrong.begin(), wrong.end(), "q0001"), wrong.end());
  const Json stats = ask(api, Json{{"type", "stats"}, {"subjectId", "sub-rs"}});
  EXPECT_EQ(stats["submittedCount"], 1);
  EXPECT_EQ(stats["bestScore"], 1);

  const Json record = ask(api, Json{{"type", "record"}, {"source", "mock_exam_v2"}, {"id", id}, {"limit", 1}});
  ASSERT_EQ(record["items"].size(), 1u);
  // With a limit of 1 only the first question of the record comes back.
  EXPECT_EQ(record["items"][0]["questionId"], "q0001");
  EXPECT_EQ(record["items"][0]["right"], true);
  // The same exam and answer ids under another source find nothing: the source is part of what
  // names a record.
  const Json one = ask(api, Json{{"type", "record"},
                                 {"source", "practice"},
                                 {"id", id},
                                 {"answerId", record["items"][0]["answerId"]}});
  EXPECT_TRUE(one["items"].empty()) << "practice records are kept elsewhere";
}

// Another user sees none of the caller's exams.
TEST_F(MockExamV2RoutesTest, ExamsAreTheCallersOwn) {
  const auto api = openApi();
  const Json exam = ask(api, Json{{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", "rs-p2023a"}, {"idempotencyKey", "k"}});
  registerAccount(QStringLiteral("13900139000"), QStringLiteral("secret-2"));
  // Replaces the first member's tokens, so the client opened next belongs to the second. The first
  // client is kept only to compare ids.
  keepTokens(login(QStringLiteral("13900139000"), QStringLiteral("secret-2")), false);
  const auto other = openApi();
  EXPECT_NE(other->userId(), api->userId());
  // Someone else's exam is reported as not found, not as forbidden.
  EXPECT_EQ(refusal(other, Json{{"type", "read"}, {"id", exam["id"]}}), std::make_pair(QStringLiteral("exam_not_found"), 404));
  EXPECT_TRUE(ask(other, Json{{"type", "history"}, {"subjectId", "sub-rs"}})["items"].empty());
  // The same key and paper as the first member's start, yet a separate exam.
  const Json started = ask(other, Json{{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", "rs-p2023a"}, {"idempotencyKey", "k"}});
  EXPECT_NE(started["id"], exam["id"]) << "keys are each caller's own";
}

// "newExamsEnabled": false in the data folder switches new exams off.
TEST_F(MockExamV2RoutesTest, TheDataFolderCanSwitchNewExamsOff) {
  QFile file(dataDir.filePath(QStringLiteral("mock_exam_v2.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Json state = Json::parse(file.readAll().toStdString());
  // Closed before it is opened again for writing; Truncate then drops the old text, so nothing of
  // it is left behind the new.
  file.close();
  EXPECT_EQ(state["newExamsEnabled"], true);
  state["newExamsEnabled"] = false;
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::fromStdString(state.dump()));
  file.close();
  // The server already ran when the file was changed, so it is started again to take up the
  // setting. The client is opened afterwards because it needs the base address of the running
  // server.
  startServer();
  const auto api = openApi();
  EXPECT_EQ(ask(api, Json{{"type", "capabilities"}})["newExamsEnabled"], false);
  // The flag is more than information for the client: the server itself refuses the start.
  EXPECT_EQ(refusal(api, Json{{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", "rs-p2023a"}, {"idempotencyKey", "k"}}),
            std::make_pair(QStringLiteral("new_exams_disabled"), 403));
}

}  // namespace
}  // namespace pellbrook
