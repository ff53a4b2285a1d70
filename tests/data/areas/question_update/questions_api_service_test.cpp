/*
 * Checks what the questions API sends for each call: the path, the method, that the body was
 * encrypted, and the opened body compared as text. A table of calls runs against one service and a
 * scripted server that answers them alike. The handlers are registered before the first call is
 * made.
 */
#include "data/areas/question_update/questions_api_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

struct QuestionsEndpointCase {
  const char* name;
  std::function<QCoro::Task<ApiResponse>(QuestionsApiService&)> call;
  const char* path;
  const char* body;  // the plain body as the server opened it, keys in order
};

class QuestionsApiServiceTest : public test::ApiTestFixture {};

TEST_F(QuestionsApiServiceTest, EachRequestReachesTheServerWithItsPathAndBodyInOrder) {
  // Arguments and body keys differ in order: 20, 1, 0 become questionQuantity, questionState and
  // questionType. An empty key word leaves the keyWord key out altogether.
  const std::vector<QuestionsEndpointCase> cases{
      {"maxVersion", [](QuestionsApiService& s) { return s.maxVersion("s1"); }, "/v1/questions/max-version",
       R"({"subjectId":"s1"})"},
      {"getUpdate", [](QuestionsApiService& s) { return s.getUpdate("12", "s1"); }, "/v1/questions/list",
       R"({"subjectId":"s1","lastClientRowVersion":"12"})"},
      {"getAiPracticeQuestionIds",
       [](QuestionsApiService& s) { return s.getAiPracticeQuestionIds("网络", 20, 1, 0, "s1"); },
       "/v1/questions/ai-practice-question-ids",
       R"({"subjectId":"s1","keyWord":"网络","questionState":1,"questionType":0,"questionQuantity":20})"},
      {"getAiPracticeQuestionIds without a key word",
       [](QuestionsApiService& s) { return s.getAiPracticeQuestionIds("", 5, 2, 1, "s2"); },
       "/v1/questions/ai-practice-question-ids",
       R"({"subjectId":"s2","questionState":2,"questionType":1,"questionQuantity":5})"},
  };
  for (const auto& c : cases) {
    server->on("POST", c.path, [](const test::RecordedRequest&) { return test::ScriptedReply::ok(Json{{"n", 1}}); });
  }

  QuestionsApiService service(*client);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases share a path, so earlier requests are cleared to keep the expected count at one
    // per case.
    server->clearRequests();
    const ApiResponse reply = test::waitFor(c.call(service));
    EXPECT_EQ(reply.data["n"], 1) << "the whole reply comes back";
    const auto sent = server->requests(c.path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_TRUE(sent[0].encrypted);
    // Comparing the dumped text pins the key order too, which comparing parsed objects might not.
    EXPECT_EQ(sent[0].body.dump(), c.body);
  }
}

}  // namespace
}  // namespace pellbrook
