/*
 * Pins down how an exception becomes the sentence shown to a user, which texts are fit to be shown
 * as they are, and how an error text selects an icon and a title. Errors are held as
 * std::exception_ptr, so one table can mix typed errors with plain ones that are judged by their
 * text. The rows run as parameterised tests through friendlyErrorMessage and isBusinessMessage,
 * while errorViewInfo is checked in a loop. Text that is neither recognised nor fit to show has to
 * give the fallback.
 */
#include "utils/friendly_error.h"

#include <gtest/gtest.h>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"

using namespace pellbrook;

namespace {

// Differs from the built-in default sentence tested further down, so a row that expects it also
// proves that the caller's fallback was used.
const QString kFallback = QStringLiteral("加载题目失败");

// Without a status the error carries no response, as when a time-out or a failed connection ends
// the call before an answer arrives.
std::exception_ptr apiError(ApiError::Kind kind, std::optional<int> status = std::nullopt,
                            Json body = nullptr) {
  std::optional<ApiError::Response> response;
  // The raw bytes are a dump of the same JSON, so both forms of the body agree. The default body
  // is JSON null, which dumps as the text "null".
  if (status) response = ApiError::Response{*status, QByteArray::fromStdString(body.dump()), body};
  return std::make_exception_ptr(ApiError(kind, {QStringLiteral("POST"), QStringLiteral("/v1/x")}, response));
}

// A runtime_error brings no kind or status code of its own, so these rows exercise the rules that
// read the message.
std::exception_ptr plain(const QString& text) {
  return std::make_exception_ptr(std::runtime_error(text.toStdString()));
}

// Copying a row shares the exception instead of cloning it. The pointer may be null, which the
// last row uses for the case of no error.
struct FriendlyCase {
  const char* name;
  std::exception_ptr error;
  QString expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const FriendlyCase& c, std::ostream* os) { *os << c.name; }

class FriendlyErrorMessageTest : public ::testing::TestWithParam<FriendlyCase> {};

TEST_P(FriendlyErrorMessageTest, WordsTheError) {
  // The generated test names end in a bare index, so the row's name is added to the failure text.
  EXPECT_EQ(friendlyErrorMessage(GetParam().error, kFallback), GetParam().expected) << GetParam().name;
}

// Both strings repeat the same character, so length alone separates them: 120 is the last length
// that passes.
const QString k120 = QString(120, QChar(0x9898));
const QString k121 = QString(121, QChar(0x9898));

// The rows also fix the order of the rules. A status found in the text comes first, but 400 has no
// sentence of its own, so "status 400 timeout" goes on to the time-out rule. In the body of a 400,
// msg, message and error are tried in turn: 42 is no string and "Bad input" has no Chinese, so the
// third one is taken. The text session_revoked counts when it stands alone, not with more words
// after it.
INSTANTIATE_TEST_SUITE_P(
    Taxonomy, FriendlyErrorMessageTest,
    ::testing::Values(
        FriendlyCase{"platform call", std::make_exception_ptr(PlatformError("channel-error", "连接失败")), kFallback},
        FriendlyCase{"time-out", std::make_exception_ptr(TimeoutError("x")), "请求超时，请稍后重试"},
        FriendlyCase{"socket", std::make_exception_ptr(SocketError("x")), "网络连接失败，请检查网络后重试"},
        FriendlyCase{"tls", std::make_exception_ptr(TlsError("x")), "安全连接失败，请稍后重试"},
        FriendlyCase{"file system", std::make_exception_ptr(FileSystemError("x", "/p", FileSystemError::Kind::PathNotFound)),
             "本地文件读写失败，请检查存储空间和权限"},
        FriendlyCase{"http 401", apiError(ApiError::Kind::BadResponse, 401), "登录状态已失效，请重新登录"},
        FriendlyCase{"http 403", apiError(ApiError::Kind::BadResponse, 403), "暂无权限执行此操作"},
        FriendlyCase{"http 404", apiError(ApiError::Kind::BadResponse, 404), "内容不存在或已下架"},
        FriendlyCase{"http 408", apiError(ApiError::Kind::BadResponse, 408), "请求超时，请稍后重试"},
        FriendlyCase{"http 429", apiError(ApiError::Kind::BadResponse, 429), "操作太频繁，请稍后再试"},
        FriendlyCase{"http 502", apiError(ApiError::Kind::BadResponse, 502), "服务暂时不可用，请稍后重试"},
        FriendlyCase{"receive time-out", apiError(ApiError::Kind::ReceiveTimeout), "请求超时，请稍后重试"},
        FriendlyCase{"bad certificate", apiError(ApiError::Kind::BadCertificate), "安全连接失败，请稍后重试"},
        FriendlyCase{"cancelled without a response", apiError(ApiError::Kind::Cancel), "操作已取消"},
        FriendlyCase{"connection error", apiError(ApiError::Kind::ConnectionError), "网络连接失败，请检查网络后重试"},
        FriendlyCase{"400 with a Chinese msg, trimmed",
             apiError(ApiError::Kind::BadResponse, 400, Json{{"msg", "  手机号格式不正确 "}}), "手机号格式不正确"},
        FriendlyCase{"400 with an English msg containing error",
             apiError(ApiError::Kind::BadResponse, 400, Json{{"msg", "validation error"}}), kFallback},
        FriendlyCase{"400: first usable of msg, message, error",
             apiError(ApiError::Kind::BadResponse, 400,
                      Json{{"msg", 42}, {"message", "Bad input"}, {"error", "验证码错误"}}),
             "验证码错误"},
        FriendlyCase{"400 with a non-object body", apiError(ApiError::Kind::BadResponse, 400, Json("验证码错误")), kFallback},
        FriendlyCase{"Exception: prefix removed", std::make_exception_ptr(ServiceError("题目不存在")), "题目不存在"},
        FriendlyCase{"Exception: null", std::make_exception_ptr(ServiceError("null")), kFallback},
        FriendlyCase{"status: 503 in text", plain("request failed, status: 503"), "服务暂时不可用，请稍后重试"},
        FriendlyCase{"status 404 in text", plain("status 404"), "内容不存在或已下架"},
        FriendlyCase{"status code of 401 in text", plain("HTTP status code of 401"), "登录状态已失效，请重新登录"},
        FriendlyCase{"status 400 goes on to later rules", plain("status 400 timeout"), "请求超时，请稍后重试"},
        FriendlyCase{"session_revoked", plain("session_revoked"), "登录状态已失效，请重新登录"},
        FriendlyCase{"session_revoked with more words", plain("session_revoked by server"), kFallback},
        FriendlyCase{"UNAUTHORIZED in any case", plain("Unauthorized"), "登录状态已失效，请重新登录"},
        FriendlyCase{"timeout text", plain("Connection Timeout after 10s"), "请求超时，请稍后重试"},
        FriendlyCase{"failed host lookup", plain("Failed host lookup: api"), "网络连接失败，请检查网络后重试"},
        FriendlyCase{"connection refused", plain("Connection refused"), "网络连接失败，请检查网络后重试"},
        FriendlyCase{"sqlite text", plain("SqliteException(5): database is locked"),
             "本地数据暂时无法读取，请重试或重启应用"},
        FriendlyCase{"database error type", std::make_exception_ptr(DatabaseError("no such table", 1)),
             "本地数据暂时无法读取，请重试或重启应用"},
        FriendlyCase{"a business message passes", plain("今日练习已完成"), "今日练习已完成"},
        FriendlyCase{"120 ideographs pass", plain(k120), k120},
        FriendlyCase{"121 ideographs do not", plain(k121), kFallback},
        FriendlyCase{"no error at all", std::exception_ptr(), kFallback}));

TEST(FriendlyErrorMessage, DefaultFallback) {
  EXPECT_EQ(friendlyErrorMessage(plain("weird english")), "操作失败，请稍后重试");
}

struct BusinessCase {
  const char* text;
  bool business;
};

void PrintTo(const BusinessCase& c, std::ostream* os) { *os << c.text; }

class BusinessMessageTest : public ::testing::TestWithParam<BusinessCase> {};

TEST_P(BusinessMessageTest, Classifies) {
  // The table holds UTF-8 literals, and fromUtf8 keeps their ideographs intact for the classifier.
  EXPECT_EQ(isBusinessMessage(QString::fromUtf8(GetParam().text)), GetParam().business) << GetParam().text;
}

// A showable text needs an ideograph and must be free of technical traces such as paths, source
// positions, markup, braces, line breaks or credential names. The word "error" disqualifies a text
// when it stands alone, whereas "errors" run together with ideographs passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, BusinessMessageTest,
    ::testing::Values(BusinessCase{"余额不足", true}, BusinessCase{"", false},
                      BusinessCase{"no ideograph", false}, BusinessCase{"发生Exception了", false},
                      BusinessCase{"请查看 stack trace", false}, BusinessCase{"status code 异常", false},
                      BusinessCase{"数据 error", false}, BusinessCase{"数据errors可显示", true},
                      BusinessCase{"执行 SELECT 失败", false}, BusinessCase{"值为null的", false},
                      BusinessCase{"undefined 值", false}, BusinessCase{"请访问 https://x.cn 查看", false},
                      BusinessCase{"<b>粗体</b>", false}, BusinessCase{"对象{}为空", false},
                      BusinessCase{"第一行\n第二行", false}, BusinessCase{"在 main.dart:12 出错", false},
                      BusinessCase{"在 api_client.cpp:88 出错", false}, BusinessCase{"文件 C:\\temp 不可写", false},
                      BusinessCase{"文件在 /home/user 下", false}, BusinessCase{"缺少 Authorization 头", false},
                      BusinessCase{"Bearer 令牌失效", false}, BusinessCase{"refresh_token 失效", false}));

TEST(ErrorViewInfo, ClassifiesByTextAndHonoursOnlyFriendlyTitles) {
  struct Row {
    QString error;
    QString icon;
    QString title;
  };
  const Row rows[] = {
      {"SocketException: network down", "wifi_off", "网络连接失败"},
      {"TimeoutException: x", "schedule", "请求超时"},
      {"resource not found", "search_off", "内容不存在"},
      {"permission denied", "lock", "权限不足"},
      {"internal server error", "cloud_off", "服务器错误"},
      {"SqliteException: disk", "storage", "数据加载失败"},
      {"something odd", "error_outline", "加载失败"},
      {"session_revoked", "lock", "请重新登录"},
  };
  // No title is passed here, so the title comes from the class of the error. A revoked session
  // shares the lock icon with a denied permission but asks for a new login.
  for (const auto& row : rows) {
    const auto info = errorViewInfo(row.error);
    EXPECT_EQ(info.icon, row.icon) << row.error.toStdString();
    EXPECT_EQ(info.title, row.title) << row.error.toStdString();
  }
  // The error text is the same in both calls, so the title alone decides: a Chinese one is kept,
  // an English one gives way to the general failure sentence.
  EXPECT_EQ(errorViewInfo("x", "题目加载失败").title, "题目加载失败");
  EXPECT_EQ(errorViewInfo("x", "Failed to load").title, "操作失败，请稍后重试");
}

}  // namespace
