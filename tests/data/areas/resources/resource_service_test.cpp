/*
 * Checks the resource service's answers, the failures it throws and the lines it logs, all against
 * a scripted server. Each test scripts a reply, calls the service and compares the value or the
 * ServiceError's message; most then compare the log lines that logged() hands out and clears.
 * Reads, purchases and uploads treat a refusal's text differently, and the tables below record
 * those differences.
 */
#include "data/areas/resources/resource_service.h"

#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class ResourceServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), false);
    service = std::make_unique<ResourceService>(std::make_shared<ResourceApiService>(*client));
    // The logger is shared by the whole process, so the old level is kept here and put back in
    // TearDown().
    level = logger().minimumLevel();
    logger().setMinimumLevel(Logger::Level::Error);
    // The sink writes into this fixture object and must be removed before the object goes away,
    // which TearDown() does first.
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
  }
  void TearDown() override {
    LogUtils::setSinkForTesting(nullptr);
    logger().setMinimumLevel(level);
    service.reset();
    ApiTestFixture::TearDown();
  }
  void script(const QString& method, const QString& path, const ScriptedReply& reply) {
    // The reply is captured by value because the handler runs after this call has returned.
    // Table-driven tests script the same path again for each case.
    server->on(method, path, [reply](const RecordedRequest&) { return reply; });
  }
  // The market's lines logged since the last call (the client logs its own
  // too), without the error level's tag; a line of another level keeps its
  // tag, and so fails a comparison.
  QStringList logged() {
    // Matches the service's own lines by action, then 失败 or 异常, then a colon and a blank. A new
    // action in the service needs its label added here, or its lines are left out.
    static const QRegularExpression market(QStringLiteral("(获取资源列表|获取分类|获取上传资源|获取已购资源|购买资源|上传资源)(失败|异常): "));
    const QString errorTag = QStringLiteral("⛔ ERROR ");
    QStringList out;
    for (const QString& line : lines) {
      const QRegularExpressionMatch match = market.match(line);
      if (!match.hasMatch()) continue;
      // The tag is cut off only when the market text follows it directly. Any other line is handed
      // out whole.
      out << (line.startsWith(errorTag + match.captured(0)) ? line.mid(errorTag.size()) : line);
    }
    // Clearing here makes each call cover one case, so a case that skips logged() would leave its
    // lines to the next.
    lines.clear();
    return out;
  }

  std::unique_ptr<ResourceService> service;
  QStringList lines;
  Logger::Level level{};
};

// What a list read came to: the ids read, or the failure's message.
struct ListOutcome {
  QStringList ids;
  QString failure;
};

TEST_F(ResourceServiceTest, TheFourListReadsShareOneRule) {
  struct Read {
    QString path;
    QString prefix;  // of a refusal's log line
    QString errorPrefix;
    std::function<ListOutcome(ResourceService&)> run;
  };
  // Generic, because the reads return either resource items or categories, and both have an id.
  const auto ids = [](const auto& records) {
    QStringList out;
    for (const auto& r : records) out << r.id;
    return out;
  };
  // Turns a thrown ServiceError into a value so that good and failing cases fit one table. An
  // exception of another type is not caught and fails the test.
  const auto outcome = [ids](auto task) {
    ListOutcome o;
    try {
      o.ids = ids(test::waitFor(std::move(task)));
    } catch (const ServiceError& e) {
      o.failure = e.message();
    }
    return o;
  };
  const std::vector<Read> reads{
      {"/v1/resources", "获取资源列表失败: ", "获取资源列表异常: ",
       [&](ResourceService& s) { return outcome(s.getResources(std::nullopt, 0, std::nullopt)); }},
      {"/v1/resources/categories", "获取分类失败: ", "获取分类异常: ",
       [&](ResourceService& s) { return outcome(s.getCategories()); }},
      {"/v1/resources/uploaded", "获取上传资源失败: ", "获取上传资源异常: ",
       [&](ResourceService& s) { return outcome(s.getUploadedResources()); }},
      {"/v1/resources/purchased", "获取已购资源失败: ", "获取已购资源异常: ",
       [&](ResourceService& s) { return outcome(s.getPurchasedResources()); }},
  };
  // One server reply with the outcome it must have for all four reads. The markers "-", "P" and
  // "E" stand in for the texts that differ from read to read.
  struct Case {
    const char* what;
    ScriptedReply reply;
    QStringList ids;
    QString failure;  // "-": the read's own fallback
    QStringList log;  // "P" stands for the refusal prefix, "E" for the error prefix
  };
  const Json a{{"id", "a"}, {"name", "甲"}};
  const Json b{{"id", "b"}, {"name", "乙"}};
  // A bad element costs just itself: from a, 5, b the ids a and b remain, and the log names item
  // 1, counting from 0. Data that is no list fails the whole read. A success without data is
  // logged under the refusal prefix with "null".
  const std::vector<Case> cases{
      {"two rows", ScriptedReply::ok(Json::array({a, b})), {"a", "b"}, "", {}},
      {"no rows", ScriptedReply::ok(Json::array()), {}, "", {}},
      {"one element no object: skipped and logged", ScriptedReply::ok(Json::array({a, 5, b})), {"a", "b"}, "",
       {"E第 1 项不是对象，已跳过"}},
      {"refused", ScriptedReply::refuse("无权访问"), {}, "无权访问", {"P无权访问"}},
      {"yes without data", ScriptedReply::plain(Json{{"success", true}}), {}, "-", {"Pnull"}},
      {"data no list", ScriptedReply::ok(Json{{"id", "a"}}), {}, "-", {"Edata 不是列表"}},
  };
  for (const Read& read : reads) {
    for (const Case& c : cases) {
      const std::string what = read.path.toStdString() + ": " + c.what;
      script("GET", read.path, c.reply);
      const ListOutcome o = read.run(*service);
      EXPECT_EQ(o.ids, c.ids) << what;
      // The fallback message is the refusal prefix without its colon and blank, such as 获取分类失败.
      const QString fallback = QString(read.prefix).chopped(2);
      EXPECT_EQ(o.failure, c.failure == "-" ? fallback : c.failure) << what;
      QStringList expectedLog;
      // Swaps the one-letter marker for the read's prefix: "Pnull" for the categories becomes
      // "获取分类失败: null".
      for (const QString& l : c.log) expectedLog << (l.startsWith('P') ? read.prefix : read.errorPrefix) + l.mid(1);
      EXPECT_EQ(logged(), expectedLog) << what;
    }
  }
}

TEST_F(ResourceServiceTest, EveryListRequestSendsClassIdAndTitle) {
  script("GET", "/v1/resources", ScriptedReply::ok(Json::array()));
  test::waitFor(service->getResources(std::nullopt, 0, std::nullopt));
  test::waitFor(service->getResources(QStringLiteral("3"), 2, QStringLiteral("真题 2024")));
  const auto sent = server->requests("/v1/resources");
  ASSERT_EQ(sent.size(), 2);
  struct Want {
    QString pageIndex, classId, title;
  };
  const Want wants[] = {{"0", "", ""}, {"2", "3", "真题 2024"}};
  for (int i = 0; i < 2; ++i) {
    // A filter that is not set must still be sent, as an empty parameter, so its presence is
    // checked apart from its value.
    EXPECT_TRUE(sent[i].query.hasQueryItem("classId"));
    EXPECT_TRUE(sent[i].query.hasQueryItem("title"));
    EXPECT_EQ(sent[i].queryText("pageIndex"), wants[i].pageIndex);
    // The caller passes no page size; the service adds 10 itself.
    EXPECT_EQ(sent[i].queryText("pageSize"), "10");
    EXPECT_EQ(sent[i].queryText("classId"), wants[i].classId);
    EXPECT_EQ(sent[i].queryText("title"), wants[i].title);
  }
}

TEST_F(ResourceServiceTest, ABuyGivesTheItemInMsgOrFailsWithAText) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString id;       // the item bought
    QString failure;
    QStringList log;
  };
  // The item's id differs from the id requested below, so a match proves that the result was read
  // from msg.
  const Json item{{"id", "r9"}, {"yunPath", "https://pan.example/s/9"}, {"yunPwd", "ab12"}};
  // Plain blanks are removed from a refusal's text, so "金币 不足 ，请 充值" becomes "金币不足，请充值", while the
  // wide blank U+3000 stays. A refusal leaves two log lines, one for the refusal and one for the
  // error it is thrown as.
  const std::vector<Case> cases{
      {"bought", ScriptedReply::plain(Json{{"success", true}, {"msg", item}}), "r9", "", {}},
      {"yes without msg", ScriptedReply::plain(Json{{"success", true}}), "", "购买失败",
       {"购买资源失败: 购买失败", "购买资源异常: 购买失败"}},
      {"refused with blanks", ScriptedReply::refuse("金币 不足 ，请 充值"), "", "金币不足，请充值",
       {"购买资源失败: 金币不足，请充值", "购买资源异常: 金币不足，请充值"}},
      {"refused, other blanks kept", ScriptedReply::refuse("金币\u3000不足"), "", "金币\u3000不足",
       {"购买资源失败: 金币\u3000不足", "购买资源异常: 金币\u3000不足"}},
  };
  for (const Case& c : cases) {
    script("POST", "/v1/resources/:id/buy", c.reply);
    QString bought, failure;
    try {
      bought = test::waitFor(service->buyResource(QStringLiteral("r 9/x"))).id;
    } catch (const ServiceError& e) {
      failure = e.message();
    }
    EXPECT_EQ(bought, c.id) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(logged(), c.log) << c.what;
  }
  const auto sent = server->requests();
  // The four segments are v1, resources, the id and buy. An id sent with its slash unescaped would
  // make five.
  ASSERT_EQ(sent.last().segments.size(), 4);
  EXPECT_EQ(sent.last().segments[2], "r 9/x") << "the id travels as one path segment";
  EXPECT_EQ(sent.last().body, Json::object());
}

TEST_F(ResourceServiceTest, ABuyWithoutAServerFailsWithTheErrorsTextWithoutTheLabel) {
  // With the server gone the request gets no reply, so the failure comes from the connection and
  // not from a refusal.
  server.reset();
  try {
    test::waitFor(service->buyResource(QStringLiteral("r1")));
    // Without this line the test would pass its first part even if nothing was thrown.
    ADD_FAILURE() << "a buy without a server succeeded";
  } catch (const ServiceError& e) {
    EXPECT_FALSE(e.message().contains("Exception: "));
    EXPECT_FALSE(e.message().isEmpty());
  }
  const QStringList log = logged();
  // One line and not two, because a refusal is logged only when a reply has come in.
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log.first().startsWith("购买资源异常: ")) << log.first().toStdString();
}

TEST_F(ResourceServiceTest, AnUploadIsTrueOrFailsInTheServersWords) {
  QTemporaryFile shot;
  ASSERT_TRUE(shot.open());
  shot.write("jpeg bytes");
  // The service opens the file by name, so the bytes must have left the write buffer before the
  // upload.
  shot.flush();
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString failure;
  };
  // Unlike a purchase, an upload keeps the blanks in the server's text. The last case has no text,
  // so the fallback 上传失败 is thrown.
  const std::vector<Case> cases{
      {"taken", ScriptedReply::ok(), ""},
      {"refused", ScriptedReply::refuse("价格 不合法"), "价格 不合法"},
      {"refused without msg", ScriptedReply::plain(Json{{"success", false}}), "上传失败"},
  };
  for (const Case& c : cases) {
    script("POST", "/v1/resources", c.reply);
    QString failure;
    try {
      EXPECT_TRUE(test::waitFor(service->createResource("2", shot.fileName(), "30", "真题", "pan/1", "真题介绍"))) << c.what;
    } catch (const ServiceError& e) {
      failure = e.message();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    const QStringList log = logged();
    // For a reply without msg the first line says "null" and the second carries the fallback. The
    // logged error has the "Exception: " label, which the thrown message checked above does not.
    const QStringList expected = c.failure.isEmpty()
                                     ? QStringList()
                                     : QStringList{"上传资源失败: " + (c.failure == "上传失败" ? QString("null") : c.failure),
                                                   "上传资源异常: Exception: " + c.failure};
    EXPECT_EQ(log, expected) << c.what;
  }
  // A missing screenshot file makes the upload throw. The check accepts any standard exception, so
  // it does not pin the type, but the failure must still be logged.
  EXPECT_THROW(test::waitFor(service->createResource("2", "/nonexistent/shot.jpg", "1", "t", "", "")), std::exception);
  EXPECT_TRUE(logged().join("\n").contains("上传资源异常: "));
}

}  // namespace
}  // namespace pellbrook
