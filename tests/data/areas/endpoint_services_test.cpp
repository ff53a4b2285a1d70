/*
 * Checks what the API services put on the wire by running them through the test client against the
 * fixture's scripted server. A table covers the plain calls: roundTrip scripts a reply for the
 * expected method and path, runs the call and hands back the one request recorded there, which the
 * loop compares with its row. The remaining tests cover what a row can't show: ids inside paths,
 * the multipart upload, and how PDF resource replies become results or errors. The request log
 * builds up during a test, so a test that counts requests clears it first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "support/api_service.h"
#include "data/storage/app_session.h"
#include "api_server_kit/multipart_form.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
using Query = QList<QPair<QString, QString>>;

// One row of the table: a call and the request it has to produce. The call gets the service as a
// parameter, so the rows need no captures and don't depend on the fixture object.
struct EndpointCase {
  const char* name;
  std::function<QCoro::Task<ApiResponse>(ApiService&)> call;
  const char* method;
  QString path;  // as the server receives it (ids percent-encoded)
  Query query;
  Json body;  // null: no body
};

// Keeps the order in which the parameters were sent, and repeated keys too, so comparing two lists
// also compares their order. Values are fully decoded: the table can say "真题 & 解析" although the
// ampersand has to travel escaped.
Query queryOf(const RecordedRequest& request) {
  Query items;
  for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded)) items.append({key, value});
  return items;
}

// Gives each test a client with stored tokens and an ApiService on top of it.
class EndpointServicesTest : public test::ApiTestFixture {
 protected:
  // The base set-up comes first, because the lines after it use the fixture's server and client.
  void SetUp() override {
    ApiTestFixture::SetUp();
    // The tokens come from the test server and are stored before any call is made; the bearer
    // token check in the upload test relies on them.
    storeTokens(server->issueTokens(), true);
    api = std::make_unique<ApiService>(*client);
  }

  // Scripts `path` to answer with `reply` and returns what reached the server.
  RecordedRequest roundTrip(const QString& method, const QString& path,
                            const std::function<QCoro::Task<ApiResponse>()>& call,
                            const ScriptedReply& reply = ScriptedReply::ok(Json{{"done", true}})) {
    // Several rows share a path, the two appleLogin rows for example, and the request of an
    // earlier row would spoil the count below.
    server->clearRequests();
    // The handler stays registered after this function returns, while reply may refer to a
    // temporary such as the default argument, so the handler keeps its own copy.
    server->on(method, path, [reply](const RecordedRequest&) { return reply; });
    // Blocks until the call is over, so the request is recorded by the time it is looked up. The
    // call's result is dropped; an exception from it passes on to the test.
    test::waitFor(call());
    // Looks at the expected path only: a request that went elsewhere shows up as a count of 0, a
    // repeated one as 2.
    const auto received = server->requests(path);
    // The ASSERT macros need a function that returns void, so a wrong count is reported as a plain
    // failure and an empty request is returned. The caller's comparisons then still run, and so do
    // the rows that follow.
    if (received.size() != 1) {
      ADD_FAILURE() << "expected one request to " << path.toStdString() << ", got " << received.size();
      return {};
    }
    return received.front();
  }

  std::unique_ptr<ApiService> api;
};

// Stands for an optional argument that is not given. At namespace scope it can be used in the
// table's lambdas, which capture nothing.
const std::optional<QString> none;

// Each row makes one round trip and is then compared in method, query and body. The path is
// covered by roundTrip, which finds the request only under the expected one.
TEST_F(EndpointServicesTest, EveryEndpointSendsItsMethodPathQueryAndBodyKeysInOrder) {
  // The body of calls that send an object without keys. It dumps as {} while a null body dumps as
  // null, so the two can't replace each other in a row: logout expects no body, resource.buy
  // expects {}.
  const Json empty = Json::object();
  // Argument values tell the parameters apart: registerAccount("1234", "小明", "pw", "13800000000")
  // must send 1234 as Code and the last one as Phone, so swapped parameters show up. A nullptr
  // inside a body means that the key is sent with the value null, as for chapterName in
  // favorite.toggle. An optional key that must be left out is simply not listed, like Email in the
  // first appleLogin row.
  const std::vector<EndpointCase> cases = {
      // account
      {"getUserInfo", [](ApiService& a) { return a.auth.getUserInfo(); }, "GET", "/v1/auth/user", {}, nullptr},
      {"getStatus", [](ApiService& a) { return a.auth.getStatus(); }, "GET", "/v1/auth/status", {}, nullptr},
      {"getExternalIdentities", [](ApiService& a) { return a.auth.getExternalIdentities(); }, "GET",
       "/v1/auth/external-identities", {}, nullptr},
      {"getExternalCapabilities", [](ApiService& a) { return a.auth.getExternalCapabilities(); }, "GET",
       "/v1/auth/external-capabilities", {}, nullptr},
      {"guestLogin", [](ApiService& a) { return a.auth.guestLogin("dev-1"); }, "POST", "/v1/auth/guest", {},
       Json{{"DeviceId", "dev-1"}, {"ClientType", "APP"}}},
      {"refresh", [](ApiService& a) { return a.auth.refresh("r-1", "dev-1"); }, "POST", "/v1/auth/refresh", {},
       Json{{"RefreshToken", "r-1"}, {"DeviceId", "dev-1"}, {"ClientType", "APP"}}},
      {"logout", [](ApiService& a) { return a.auth.logout(); }, "POST", "/v1/auth/logout", {}, nullptr},
      {"loginPhone", [](ApiService& a) { return a.auth.loginPhone("13800000000", "pw", "dev-1"); }, "POST",
       "/v1/auth/login/phone", {},
       Json{{"Phone", "13800000000"}, {"Password", "pw"}, {"DeviceId", "dev-1"}, {"ClientType", "APP"}}},
      {"register", [](ApiService& a) { return a.auth.registerAccount("1234", "小明", "pw", "13800000000"); },
       "POST", "/v1/auth/register", {},
       Json{{"Phone", "13800000000"}, {"Password", "pw"}, {"NickName", "小明"}, {"Code", "1234"}}},
      {"sendCode", [](ApiService& a) { return a.auth.sendCode("13800000000", "register"); }, "POST",
       "/v1/auth/code/send", {}, Json{{"Target", "13800000000"}, {"Type", "sms"}, {"Scene", "register"}}},
      {"resetPassword", [](ApiService& a) { return a.auth.resetPassword("138", "c", "new"); }, "POST",
       "/v1/auth/password/reset", {}, Json{{"Phone", "138"}, {"Code", "c"}, {"NewPassword", "new"}}},
      {"changePassword", [](ApiService& a) { return a.auth.changePassword("old", "new"); }, "POST",
       "/v1/auth/password/change", {}, Json{{"OldPassword", "old"}, {"NewPassword", "new"}}},
      {"changePhone", [](ApiService& a) { return a.auth.changePhone("139"); }, "POST", "/v1/auth/phone/change", {},
       Json{{"NewPhone", "139"}}},
      {"setupPhoneLogin", [](ApiService& a) { return a.auth.setupPhoneLogin("c", "pw", "138"); }, "POST",
       "/v1/auth/credentials/setup", {}, Json{{"Phone", "138"}, {"Code", "c"}, {"Password", "pw"}}},
      {"bindPhone", [](ApiService& a) { return a.auth.bindPhone("dev-1", "pw", "138"); }, "POST",
       "/v1/auth/bind-phone", {},
       Json{{"Phone", "138"}, {"Password", "pw"}, {"DeviceId", "dev-1"}, {"ClientType", "APP"}}},
      {"updateUserInfo", [](ApiService& a) { return a.auth.updateUserInfo("新名字"); }, "PUT", "/v1/auth/user", {},
       Json{{"NickName", "新名字"}}},
      {"wechatLogin", [](ApiService& a) { return a.auth.wechatLogin("c", "wx1", "dev-1"); }, "POST",
       "/v1/auth/wechat-login", {},
       Json{{"Code", "c"}, {"AppId", "wx1"}, {"DeviceId", "dev-1"}, {"ClientType", "APP"}}},
      {"appleLogin without e-mail",
       [](ApiService& a) { return a.auth.appleLogin("ac", "dev-1", none, "it", "uid"); }, "POST",
       "/v1/auth/login/apple", {},
       Json{{"AuthorizationCode", "ac"}, {"IdentityToken", "it"}, {"UserIdentifier", "uid"}, {"DeviceId", "dev-1"},
            {"ClientType", "APP"}}},
      {"appleLogin with e-mail",
       [](ApiService& a) { return a.auth.appleLogin("ac", "dev-1", QStringLiteral("a@b.c"), "it", "uid"); }, "POST",
       "/v1/auth/login/apple", {},
       Json{{"AuthorizationCode", "ac"}, {"IdentityToken", "it"}, {"UserIdentifier", "uid"}, {"DeviceId", "dev-1"},
            {"ClientType", "APP"}, {"Email", "a@b.c"}}},
      {"externalLogin, optional keys given",
       [](ApiService& a) {
         // The arguments come in another order than the keys: "k1" is third here but leads the
         // body as IdempotencyKey. The three optional values go to the end of the body when given.
         // The next row passes none for two of them and an empty string for the user identifier,
         // and in both forms the key has to disappear.
         return a.auth.externalLogin("ac", "dev-1", "k1", QStringLiteral("it"), "huawei", QStringLiteral("app"),
                                     QStringLiteral("uid"));
       },
       "POST", "/v1/auth/external-login", {},
       Json{{"IdempotencyKey", "k1"}, {"Provider", "huawei"}, {"AuthorizationCode", "ac"}, {"DeviceId", "dev-1"},
            {"ClientType", "APP"}, {"ProviderAppId", "app"}, {"IdentityToken", "it"}, {"UserIdentifier", "uid"}}},
      {"externalLogin, optional keys left out",
       [](ApiService& a) { return a.auth.externalLogin("ac", "dev-1", "k1", none, "huawei", none, QString()); },
       "POST", "/v1/auth/external-login", {},
       Json{{"IdempotencyKey", "k1"}, {"Provider", "huawei"}, {"AuthorizationCode", "ac"}, {"DeviceId", "dev-1"},
            {"ClientType", "APP"}}},
      {"externalBind", [](ApiService& a) { return a.auth.externalBind("ac", "k2", none, "honor", QStringLiteral("p"), none); },
       "POST", "/v1/auth/external-bind", {},
       Json{{"IdempotencyKey", "k2"}, {"Provider", "honor"}, {"AuthorizationCode", "ac"}, {"ProviderAppId", "p"}}},
      {"huaweiProfileSync", [](ApiService& a) { return a.auth.huaweiProfileSync("ac", "http://a/b.png", "n", "o", "u"); },
       "POST", "/v1/auth/huawei-profile", {},
       Json{{"AuthorizationCode", "ac"}, {"OpenId", "o"}, {"UnionId", "u"}, {"NickName", "n"},
            {"AvatarUrl", "http://a/b.png"}}},
      // start-up data and catalogues
      {"getInitData", [](ApiService& a) { return a.init.getInitData(); }, "POST", InitApiService::initDataPath(), {},
       empty},
      {"getWxConfig", [](ApiService& a) { return a.wechatConfig.getWxConfig(); }, "POST", "/v1/init/wx-config", {}, empty},
      {"chapterListFlat", [](ApiService& a) { return a.init.chapterListFlat("s1"); }, "POST",
       "/v1/chapters/list-flat", {}, Json{{"SubjectId", "s1"}}},
      {"chapterListTree", [](ApiService& a) { return a.init.chapterListTree("s1"); }, "POST",
       "/v1/chapters/list-tree", {}, Json{{"SubjectId", "s1"}}},
      {"knowledgePointListFlat", [](ApiService& a) { return a.init.knowledgePointListFlat("s1"); }, "POST",
       "/v1/knowledgePoints/list-flat", {}, Json{{"subjectId", "s1"}}},
      {"knowledgePointListTree", [](ApiService& a) { return a.init.knowledgePointListTree("s1"); }, "POST",
       "/v1/knowledgePoints/list-tree", {}, Json{{"subjectId", "s1"}}},
      {"testPaperListFlat", [](ApiService& a) { return a.init.testPaperListFlat("s1"); }, "POST",
       "/v1/testpapers/list-flat", {}, Json{{"subjectId", "s1"}}},
      // practice records
      {"exam.create", [](ApiService& a) { return a.exam.create(Json{{"b", 1}, {"a", 2}}); }, "POST",
       "/v1/exams/exam/create", {}, Json{{"b", 1}, {"a", 2}}},
      {"exam.detail", [](ApiService& a) { return a.exam.detail("e1"); }, "POST", "/v1/exams/exam/detail", {},
       Json{{"examId", "e1"}}},
      {"exam.detailOptimized", [](ApiService& a) { return a.exam.detailOptimized("e1"); }, "GET",
       "/v1/exams/detail-optimized/e1", {}, nullptr},
      {"exam.saveOptimized", [](ApiService& a) { return a.exam.saveOptimized(Json{{"exam", 1}, {"answers", Json::array()}}); },
       "POST", "/v1/exams/save-optimized", {}, Json{{"exam", 1}, {"answers", Json::array()}}},
      {"exam.updateProgress", [](ApiService& a) { return a.exam.updateProgress("3|5", "e1"); }, "POST",
       "/v1/exams/update-progress", {}, Json{{"examId", "e1"}, {"doSeri", "3|5"}}},
      {"exam.delete", [](ApiService& a) { return a.exam.deleteExam("e1"); }, "POST", "/v1/exams/exam/delete", {},
       Json{{"examId", "e1"}}},
      {"exam.historyBySubject", [](ApiService& a) { return a.exam.getExamHistoryBySubject("s1"); }, "GET",
       "/v1/exams/exam/history", {{"subjectId", "s1"}, {"limit", "50"}}, nullptr},
      {"stats.home", [](ApiService& a) { return a.stats.getHomeStats("s1"); }, "GET", "/v1/answers/stats/home",
       {{"subjectId", "s1"}}, nullptr},
      {"stats.historyFiltered, defaults",
       [](ApiService& a) { return a.stats.getExamHistoryFiltered("s1", "chapter"); }, "GET",
       "/v1/exams/exam/history-filtered", {{"subjectId", "s1"}, {"type", "chapter"}, {"limit", "50"}}, nullptr},
      {"stats.historyFiltered, name and limit",
       [](ApiService& a) {
         // Designated initializers must follow the order in which the struct declares its members,
         // so limit stands before name here although the query sends name first. In the row above
         // both are left out: limit then goes out as 50 and name is not sent at all.
         return a.stats.getExamHistoryFiltered("s1", "paper", {.limit = 10, .name = QStringLiteral("2023 上半年")});
       },
       "GET", "/v1/exams/exam/history-filtered",
       {{"subjectId", "s1"}, {"type", "paper"}, {"name", "2023 上半年"}, {"limit", "10"}}, nullptr},
      {"user.clearState", [](ApiService& a) { return a.user.clearState("q1"); }, "POST", "/v1/user/clear-state", {},
       Json{{"type", "removeAnswerResult"}, {"id", "q1"}}},
      {"user.dataStats", [](ApiService& a) { return a.user.getDataStats(); }, "GET", "/v1/exams/data-stats", {},
       nullptr},
      {"user.resetData", [](ApiService& a) { return a.user.resetData(); }, "POST", "/v1/exams/reset-data", {},
       nullptr},
      {"favorite.list", [](ApiService& a) { return a.favorite.list("s1"); }, "GET", "/v1/favorites/list/s1", {},
       nullptr},
      {"favorite.toggle", [](ApiService& a) { return a.favorite.toggle("c1", "k1", "q1", "s1"); }, "POST",
       "/v1/favorites/toggle", {},
       Json{{"questionId", "q1"}, {"subjectId", "s1"}, {"chapterId", "c1"}, {"chapterName", nullptr},
            {"knowledgePointId", "k1"}, {"knowledgePointName", nullptr}, {"testpaperId", nullptr},
            {"testpaperName", nullptr}, {"tags", nullptr}, {"remark", nullptr}}},
      // comments
      {"comment.getList", [](ApiService& a) { return a.comment.getList("q1"); }, "POST", "/v1/comments/List", {},
       Json{{"ObjectId", "q1"}}},
      {"comment.create", [](ApiService& a) { return a.comment.create("好题", "q1", "s1", "u1"); }, "POST",
       "/v1/comments/CreatePC", {},
       Json{{"Content", "好题"}, {"UserId", "u1"}, {"ObjectId", "q1"}, {"SubjectId", "s1"}}},
      {"comment.create without a subject", [](ApiService& a) { return a.comment.create("好题", "q1", "", "u1"); },
       "POST", "/v1/comments/CreatePC", {},
       Json{{"Content", "好题"}, {"UserId", "u1"}, {"ObjectId", "q1"}, {"SubjectId", nullptr}}},
      {"comment.createReply", [](ApiService& a) { return a.comment.createReply("同意", "q1", "c9", "u1"); }, "POST",
       "/v1/comments/c9/replies", {},
       Json{{"content", "同意"}, {"userId", "u1"}, {"objectId", "q1"}, {"parentUserName", nullptr}}},
      {"comment.like", [](ApiService& a) { return a.comment.like("c9", "u1"); }, "POST", "/v1/comments/LikeNew", {},
       Json{{"CommentId", "c9"}, {"UserId", "u1"}, {"Like", true}}},
      {"comment.delete", [](ApiService& a) { return a.comment.deleteComment("c9", "u1"); }, "POST",
       "/v1/comments/c9/delete", {}, Json{{"UserId", "u1"}}},
      {"comment.mine", [](ApiService& a) { return a.comment.getMyComments("s1"); }, "GET", "/v1/comments/my-comments",
       {{"subjectId", "s1"}}, nullptr},
      // learning resources and gold
      {"cheat.list", [](ApiService& a) { return a.cheat.list("s1", "hot"); }, "POST", "/v1/cheats", {},
       Json{{"subjectId", "s1"}, {"sortBy", "hot"}}},
      {"cheat.detail", [](ApiService& a) { return a.cheat.detail("x1"); }, "GET", "/v1/cheats/x1", {}, nullptr},
      {"cheat.like", [](ApiService& a) { return a.cheat.like("x1"); }, "POST", "/v1/cheats/x1/like", {}, empty},
      {"resource.uploaded", [](ApiService& a) { return a.resource.uploaded(); }, "GET", "/v1/resources/uploaded", {},
       nullptr},
      {"resource.list without class and title", [](ApiService& a) { return a.resource.list(QString(), 2, QString()); },
       "GET", "/v1/resources", {{"pageIndex", "2"}, {"pageSize", "10"}, {"classId", ""}, {"title", ""}}, nullptr},
      {"resource.list with class and title", [](ApiService& a) { return a.resource.list("k", 1, "真题 & 解析"); },
       "GET", "/v1/resources", {{"pageIndex", "1"}, {"pageSize", "10"}, {"classId", "k"}, {"title", "真题 & 解析"}},
       nullptr},
      {"resource.categories", [](ApiService& a) { return a.resource.getClassifies(); }, "GET",
       "/v1/resources/categories", {}, nullptr},
      {"resource.buy", [](ApiService& a) { return a.resource.buy("r1"); }, "POST", "/v1/resources/r1/buy", {}, empty},
      {"resource.purchased", [](ApiService& a) { return a.resource.purchased(); }, "GET", "/v1/resources/purchased",
       {}, nullptr},
      {"resource.reportInvalid", [](ApiService& a) { return a.resource.reportInvalid("r1"); }, "POST",
       "/v1/resources/r1/feedback", {}, Json{{"reason", "invalid"}}},
      {"gold.dailyPunch", [](ApiService& a) { return a.gold.addForDailyPunch(); }, "POST",
       "/v1/gold/add-for-daily-punch", {}, empty},
      {"gold.history", [](ApiService& a) { return a.gold.history(3); }, "GET", "/v1/gold/history",
       {{"pageIndex", "3"}, {"pageSize", "20"}}, nullptr},
      {"gold.comment", [](ApiService& a) { return a.gold.addForComment(); }, "POST", "/v1/gold/add-for-comment", {},
       empty},
      {"gold.douyin", [](ApiService& a) { return a.gold.addForDouyin(); }, "POST", "/v1/gold/add-for-douyin", {},
       empty},
      // community
      {"featureRequest.getList", [](ApiService& a) { return a.featureRequest.getList(2, std::nullopt, "hot"); },
       "POST", "/v1/featurerequest", {}, Json{{"PageIndex", 2}, {"PageSize", 20}, {"Status", nullptr}, {"SortBy", "hot"}}},
      {"featureRequest.getList status", [](ApiService& a) { return a.featureRequest.getList(1, 3, "new"); }, "POST",
       "/v1/featurerequest", {}, Json{{"PageIndex", 1}, {"PageSize", 20}, {"Status", 3}, {"SortBy", "new"}}},
      {"featureRequest.create",
       [](ApiService& a) { return a.featureRequest.create("夜间模式", "请加", QStringLiteral("界面, 优化")); }, "POST",
       "/v1/featurerequest/create", {}, Json{{"Title", "夜间模式"}, {"Description", "请加"}, {"Tags", "界面, 优化"}}},
      {"featureRequest.createComment", [](ApiService& a) { return a.featureRequest.createComment("f1", "+1"); },
       "POST", "/v1/featurerequest/comment/create", {}, Json{{"RequestId", "f1"}, {"Content", "+1"}}},
      {"featureRequest.vote", [](ApiService& a) { return a.featureRequest.vote("f1"); }, "POST",
       "/v1/featurerequest/vote", {}, Json{{"RequestId", "f1"}}},
      {"featureRequest.getComments", [](ApiService& a) { return a.featureRequest.getComments("f1"); }, "POST",
       "/v1/featurerequest/comment/list", {}, Json{{"RequestId", "f1"}, {"PageIndex", 1}, {"PageSize", 50}}},
      {"featureRequest.getDetail", [](ApiService& a) { return a.featureRequest.getDetail("f1"); }, "POST",
       "/v1/featurerequest/detail", {}, Json{{"RequestId", "f1"}}},
      {"message.getMessages", [](ApiService& a) { return a.message.getMessages(2); }, "POST",
       "/v1/notifications/GetMessages", {}, Json{{"page", 2}, {"pageSize", 20}}},
      {"message.markRead", [](ApiService& a) { return a.message.markMessagesAsRead(); }, "POST",
       "/v1/notifications/MarkMessagesAsRead", {}, empty},
      {"message.markReadByIds", [](ApiService& a) { return a.message.markMessagesAsRead({"m1", "m2"}); }, "POST",
       "/v1/notifications/MarkMessagesAsRead", {}, Json{{"ids", Json::array({"m1", "m2"})}}},
      {"message.unreadCount", [](ApiService& a) { return a.message.getUnreadMessageCount(); }, "GET",
       "/v1/notifications/unread-count", {}, nullptr},
  };

  // All rows run even if one of them fails, since the checks in the loop are EXPECTs and roundTrip
  // doesn't abort the test either.
  for (const auto& c : cases) {
    // Adds the row's name to every failure reported in this pass, including the count failure
    // raised inside roundTrip.
    SCOPED_TRACE(c.name);
    // Capturing c by reference works because roundTrip waits for the call before it returns.
    const RecordedRequest received =
        roundTrip(QString::fromLatin1(c.method), c.path, [this, &c] { return c.call(*api); });
    // The request was looked up by path alone, so the method needs a check of its own.
    EXPECT_EQ(received.method, QString::fromLatin1(c.method));
    // Order counts: in the filtered history row, name has to come before limit. A row with an
    // empty query fails on any stray parameter.
    EXPECT_EQ(queryOf(received), c.query);
    // Dumped, so that the key order counts too.
    EXPECT_EQ(received.body.dump(), c.body.dump());
    // Runs for {} as well, which is a body without keys and not a null one. For rows without a
    // body nothing is said about the flag.
    if (!c.body.is_null()) { EXPECT_TRUE(received.encrypted) << "a JSON body travels sealed"; }
  }
}

// An id is put into the path as data, so characters with a meaning in a URL must be escaped.
// Unescaped, the slash of "a/b" would add a segment, and in "x?y#z" the question mark would start
// the query and the hash sign the fragment. The dot in "1.5" has no such meaning inside a longer
// segment and stays as it is.
TEST_F(EndpointServicesTest, PathIdsStayOneSegment) {
  // The id as the caller passes it, and the path the server must see, still encoded.
  struct Case {
    const char* id;
    QString expectedPath;
  };
  const std::vector<Case> cases = {
      {"a/b", "/v1/exams/detail-optimized/a%2Fb"},
      {"x?y#z", "/v1/exams/detail-optimized/x%3Fy%23z"},
      {"1.5", "/v1/exams/detail-optimized/1.5"},
  };
  // Doesn't go through roundTrip, because the log is read here without a path filter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Leaves only this row's request for the size check below.
    server->clearRequests();
    server->on("GET", c.expectedPath, [](const RecordedRequest&) { return ScriptedReply::ok(); });
    test::waitFor(api->exam.detailOptimized(QString::fromUtf8(c.id)));
    // Asks for all requests and not just those of the expected path, so an id that was escaped
    // wrongly fails with the path it really produced.
    const auto received = server->requests();
    // front() on an empty list is undefined, so a wrong count has to end the test here.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().path, c.expectedPath);
  }
  // The request for "1.5" is still in the log and would fail the emptiness check at the end.
  server->clearRequests();
  // A segment that is just "." or ".." is removed when a URL is normalised, and ".." takes the
  // segment before it along. Percent-encoding doesn't help, since %2E is equivalent to a plain
  // dot. Such ids therefore have to be refused with an AppError.
  for (const char* step : {".", ".."}) {
    EXPECT_THROW(test::waitFor(api->exam.detailOptimized(QString::fromLatin1(step))), AppError) << step;
  }
  // Shows that the error is raised before anything is sent and is not the outcome of a reply.
  EXPECT_TRUE(server->requests().isEmpty());
}

// Uploads a real temporary file and looks at the form twice: as raw bytes for the order of the
// fields and the text values, then parsed for the name, type and content of the file part.
TEST_F(EndpointServicesTest, ResourceUploadIsASignedMultipartFormInFieldOrder) {
  // Deletes the folder when it goes out of scope, so it has to live until the upload has read the
  // file.
  QTemporaryDir files;
  // A name with Chinese characters and a space, which the last check looks for in the form.
  const QString path = files.filePath(QStringLiteral("真题 2023.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4 body");
  // Writes are buffered; closing brings the bytes to disk before the service opens the file by its
  // path.
  file.close();

  const RecordedRequest received = roundTrip(
      "POST", "/v1/resources", [&] { return api->resource.create("k1", path, "30", "软考真题", "pan/1", "历年真题与解析"); });
  // Unlike the JSON bodies in the table, the form is not sealed, which is also why its raw bytes
  // can be searched below.
  EXPECT_FALSE(received.encrypted);
  EXPECT_TRUE(received.bearerToken().size() > 0) << "the form carries the access token like any request";
  EXPECT_TRUE(received.header("content-type").startsWith("multipart/form-data"));
  const QByteArray raw = received.rawBody;
  // The order in which the fields must appear. The parsed form is not used for this; the positions
  // in the raw body are.
  const QList<QByteArray> names = {"id", "sign", "token", "appVersionCode", "title", "price", "classId",
                                   "subjectId", "yunPath", "yunPwd", "path", "file", "showContent"};
  // Position of the last field found. Each search starts from here, so a field that occurs only
  // earlier in the body counts as not found.
  qsizetype at = 0;
  for (const QByteArray& name : names) {
    // The quotes belong to the search text: they keep "id" from matching inside "classId" and
    // "path" from matching inside "yunPath".
    const qsizetype next = raw.indexOf("name=\"" + name + "\"", at);
    // Ends the test on the first gap, so that a -1 is not carried into at as the next starting
    // point.
    ASSERT_GE(next, 0) << name.toStdString() << " missing or out of order";
    at = next;
  }
  // The file content and the two Chinese values must be in the body byte for byte, without any
  // escaping.
  EXPECT_TRUE(raw.contains("%PDF-1.4 body"));
  EXPECT_TRUE(raw.contains("软考真题"));
  EXPECT_TRUE(raw.contains("历年真题与解析"));
  // The file part goes as image.jpg, whatever the file is called on disk.
  const auto parts = apiserver::parseMultipartForm(received);
  // The result is dereferenced on the next line, so a form that can't be parsed has to stop the
  // test here.
  ASSERT_TRUE(parts);
  const apiserver::FormPart* filePart = apiserver::findFormPart(*parts, QStringLiteral("file"));
  ASSERT_NE(filePart, nullptr);
  EXPECT_EQ(filePart->fileName, QStringLiteral("image.jpg"));
  EXPECT_EQ(filePart->mediaType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(filePart->bytes, QByteArray("%PDF-1.4 body"));
  // The closing quote ties the search to the end of a quoted attribute such as filename="...",
  // where the name on disk would show up.
  EXPECT_FALSE(raw.contains("真题 2023.pdf\"")) << "the file's own name stays on the device";
}

// The path doesn't exist, so create has to throw an ApiError while it prepares the form. The count
// of 0 shows that no half-filled form reaches the server.
TEST_F(EndpointServicesTest, ResourceUploadOfAMissingFileFailsWithoutSending) {
  server->clearRequests();
  EXPECT_THROW(test::waitFor(api->resource.create("k1", "/nonexistent/file.pdf", "1", "t", "", "")), ApiError);
  EXPECT_EQ(server->requestCount("/v1/resources"), 0);
}

// A reply may wrap the manifest in an envelope or be the manifest itself. Rows with a failure text
// expect a ServiceError with exactly that text, the others expect a number of items.
TEST_F(EndpointServicesTest, PdfResourceEnvelopeRules) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<QString> failure;  // none: the manifest is read
    // Compared only in rows without a failure; the others leave it at 0.
    size_t items = 0;
  };
  // The second entry has an empty id and must be dropped, which is why two entries sent give one
  // item in the rows that succeed.
  const Json items = Json::array({Json{{"id", "p1"}, {"title", "2023 真题"}}, Json{{"id", ""}, {"title", "no id"}}});
  // The error text comes from message, else from msg, else it is the fixed sentence: {"success":
  // false} has neither and gives "获取PDF资料列表失败", and so does an array. {"code": 3, "msg": "科目不存在"}
  // counts as refused even without a success key, while {"items": ...} with neither success nor
  // code is read as a manifest.
  const std::vector<Case> cases = {
      {"envelope accepted", ScriptedReply::ok(Json{{"items", items}}), std::nullopt, 1},
      {"bare manifest without envelope", ScriptedReply::plain(Json{{"items", items}}), std::nullopt, 1},
      {"refused with message", ScriptedReply::plain(Json{{"success", false}, {"message", "无权限"}}), "无权限"},
      {"refused with msg only", ScriptedReply::plain(Json{{"code", 3}, {"msg", "科目不存在"}}), "科目不存在"},
      {"refused without text", ScriptedReply::plain(Json{{"success", false}}), "获取PDF资料列表失败"},
      {"not a map", ScriptedReply::plain(Json::array({1, 2})), "获取PDF资料列表失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripting the same path again replaces the reply of the previous row. The handler owns its
    // copy of the reply.
    server->on("POST", "/v1/pdf-resources/list", [reply = c.reply](const RecordedRequest&) { return reply; });
    if (c.failure) {
      // A new service per row, so no row can depend on what an earlier one left behind.
      PdfResourceApiService service(*client);
      // Caught by hand and not with EXPECT_THROW, because the message is compared too.
      try {
        test::waitFor(service.list("s1"));
        // Reached only when list returns normally. It records the failure without throwing, so the
        // handler below doesn't see it.
        ADD_FAILURE() << "expected a failure";
      } catch (const ServiceError& e) {
        EXPECT_EQ(e.message(), *c.failure);
      }
    } else {
      PdfResourceApiService service(*client);
      EXPECT_EQ(test::waitFor(service.list("s1")).items.size(), c.items);
    }
  }
}

// Spaces and line breaks are cut from both ends of the url. A url of three spaces is empty after
// that and must raise an error with its own text.
TEST_F(EndpointServicesTest, DownloadUrlIsTrimmedAndABlankOneFails) {
  PdfResourceApiService service(*client);
  server->on("POST", "/v1/pdf-resources/download-url",
             [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"url", "  https://f/x.pdf \n"}}); });
  EXPECT_EQ(test::waitFor(service.getDownloadUrl("p1")), QStringLiteral("https://f/x.pdf"));

  // Takes the place of the first script. The envelope is still a successful one, so the error can
  // only come from the blank url.
  server->on("POST", "/v1/pdf-resources/download-url",
             [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"url", "   "}}); });
  try {
    test::waitFor(service.getDownloadUrl("p1"));
    ADD_FAILURE() << "expected a failure";
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("暂无下载链接"));
  }
}

}  // namespace
}  // namespace pellbrook
