/*
 * Maps errors to short Chinese messages and to the look of an error page. An exception is first
 * tested by type; an ApiError goes on through status code, kind and reply body, and unrecognised
 * types are judged by their text. Text from a reply body or an unrecognised exception is shown
 * only if isBusinessMessage accepts it, otherwise the caller's fallback is returned. For the error
 * page, classify takes the finished message but picks icon, colour and title from keywords in the
 * raw text, except for an expired session.
 */
#include "utils/friendly_error.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <array>
#include <optional>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"

namespace pellbrook {
namespace {

const QString kTimeout = QStringLiteral("请求超时，请稍后重试");
const QString kNetwork = QStringLiteral("网络连接失败，请检查网络后重试");
const QString kTls = QStringLiteral("安全连接失败，请稍后重试");
const QString kFileSystem = QStringLiteral("本地文件读写失败，请检查存储空间和权限");
const QString kDatabase = QStringLiteral("本地数据暂时无法读取，请重试或重启应用");

// Returns nullopt when the status alone explains too little, as with 400 or 422, so that the
// caller goes on to its next source.
std::optional<QString> messageForStatus(int status) {
  switch (status) {
    case 401: return kSessionExpiredMessage;
    case 403: return QStringLiteral("暂无权限执行此操作");
    case 404: return QStringLiteral("内容不存在或已下架");
    case 408: return kTimeout;
    case 429: return QStringLiteral("操作太频繁，请稍后再试");
    default: break;
  }
  if (status >= 500) return QStringLiteral("服务暂时不可用，请稍后重试");
  return std::nullopt;
}

std::optional<QString> messageForApiKind(ApiError::Kind kind) {
  switch (kind) {
    case ApiError::Kind::ConnectionTimeout:
    case ApiError::Kind::SendTimeout:
    case ApiError::Kind::ReceiveTimeout: return kTimeout;
    case ApiError::Kind::BadCertificate: return kTls;
    case ApiError::Kind::Cancel: return QStringLiteral("操作已取消");
    case ApiError::Kind::ConnectionError: return kNetwork;
    // No message for these two, which lets messageForApiError go on to the reply body.
    case ApiError::Kind::BadResponse:
    case ApiError::Kind::Unknown: break;
  }
  return std::nullopt;
}

// The order decides: a 500 with a readable "msg" still shows the general service text, while a 400
// of kind BadResponse gets as far as its body.
QString messageForApiError(const ApiError& error, const QString& fallback) {
  if (const auto& response = error.response()) {
    if (auto m = messageForStatus(response->statusCode)) return *m;
  }
  if (auto m = messageForApiKind(error.kind())) return *m;
  if (const auto& response = error.response(); response && response->data.is_object()) {
    // The first acceptable string wins. A key that is absent, not a string or unfit for users is
    // passed over, so a technical "msg" can still give way to a good "message".
    for (const char* key : {"msg", "message", "error"}) {
      const auto it = response->data.find(key);
      if (it == response->data.end() || !it->is_string()) continue;
      const QString candidate = QString::fromStdString(it->get<std::string>()).trimmed();
      if (isBusinessMessage(candidate)) return candidate;
    }
  }
  return fallback;
}

QString messageForText(const QString& rawText, const QString& fallback) {
  // Without this step "Exception: 网络繁忙" would be refused, since isBusinessMessage rejects the word
  // "exception".
  static const QRegularExpression leadingException(QStringLiteral("^Exception:\\s*"));
  QString message = rawText;
  message.remove(leadingException);
  message = message.trimmed();
  const QString lower = message.toLower();

  static const QRegularExpression statusPattern(
      QStringLiteral("(?:status code(?: of)?|statuscode|status)\\s*[:=]?\\s*(\\d{3})"));
  // "Status code of 404" captures 404. A status without a message of its own, such as 400, falls
  // through to the tests below.
  if (const auto match = statusPattern.match(lower); match.hasMatch()) {
    if (auto m = messageForStatus(match.captured(1).toInt())) return *m;
  }
  static const std::array<QString, 4> sessionCodes = {
      QStringLiteral("session_revoked"), QStringLiteral("invalid_refresh"),
      QStringLiteral("refresh_revoked"), QStringLiteral("unauthorized")};
  for (const auto& code : sessionCodes) {
    // Compared as a whole, so "unauthorized" inside a longer sentence does not count as an expired
    // session.
    if (lower == code) return kSessionExpiredMessage;
  }
  // Comes before the network words, so a SocketException that mentions a timeout is worded as a
  // timeout.
  if (lower.contains(QStringLiteral("timeout"))) return kTimeout;
  for (const char* needle :
       {"socketexception", "failed host lookup", "connection refused", "connection reset"}) {
    if (lower.contains(QLatin1String(needle))) return kNetwork;
  }
  if (lower.contains(QStringLiteral("databaseexception")) ||
      lower.contains(QStringLiteral("sqliteexception"))) {
    return kDatabase;
  }
  if (isBusinessMessage(message)) return message;
  return fallback;
}

}  // namespace

// Accepts 1 to 120 UTF-16 units with at least one character in U+4E00 to U+9FFF and none of the
// technical marks below. "保存失败" passes; "Error 5" fails for want of an ideograph.
bool isBusinessMessage(const QString& text) {
  if (text.isEmpty() || text.size() > 120) return false;
  bool hasIdeograph = false;
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
      hasIdeograph = true;
      break;
    }
  }
  if (!hasIdeograph) return false;

  const QString lower = text.toLower();
  for (const char* needle :
       {"exception", "stacktrace", "stack trace", "status code", "statuscode", "requestoptions",
        "xmlhttprequest", "failed host", "/var/", "/home/", "authorization", "bearer",
        "access_token", "refresh_token", "<", ">", "{", "}", "\r", "\n"}) {
    if (lower.contains(QLatin1String(needle))) return false;
  }
  // ASCII word boundaries on purpose: "null的" still counts as the word null.
  static const QRegularExpression technical(
      QStringLiteral("\\b(?:error|sql|select|insert|update|delete|null|undefined)\\b"
                     "|https?://"
                     "|\\w+\\.(?:dart|cpp|cc|cxx|h|hpp|qml|js|mjs):\\d+"
                     "|[a-z]:[\\\\/]"));
  // "加载失败 main.cpp:12" has an ideograph and no forbidden substring, but is refused here by the
  // file-and-line alternative.
  return !technical.match(lower).hasMatch();
}

QString friendlyErrorMessage(const std::exception& error, const QString& fallback) {
  if (dynamic_cast<const PlatformError*>(&error)) return fallback;
  if (dynamic_cast<const TimeoutError*>(&error)) return kTimeout;
  if (dynamic_cast<const SocketError*>(&error)) return kNetwork;
  if (dynamic_cast<const TlsError*>(&error)) return kTls;
  // These two name a local file or folder on purpose: the user can act on it.
  if (const auto* full = dynamic_cast<const DiskFullError*>(&error)) return full->message();
  if (const auto* damaged = dynamic_cast<const DamagedFileError*>(&error)) return damaged->message();
  // Has to stay below the two tests above: for a type derived from this one, the general text
  // would otherwise hide the specific message.
  if (dynamic_cast<const FileSystemError*>(&error)) return kFileSystem;
  if (const auto* api = dynamic_cast<const ApiError*>(&error)) return messageForApiError(*api, fallback);
  return messageForText(errorText(error), fallback);
}

QString friendlyErrorMessage(const std::exception_ptr& error, const QString& fallback) {
  // Rethrowing a null exception_ptr is undefined behaviour, so it is answered before the try
  // block.
  if (!error) return fallback;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return friendlyErrorMessage(e, fallback);
  } catch (...) {
    return fallback;
  }
}

QString friendlyErrorMessage(const QString& errorText, const QString& fallback) {
  return messageForText(errorText, fallback);
}

namespace {
// A non-empty `title` replaces the one chosen here; if it is unfit for users, the default fallback
// text appears instead, not the group's title.
ErrorViewInfo classify(const QString& friendly, const QString& rawText, const QString& title) {
  ErrorViewInfo info;
  info.message = friendly;
  if (friendly == kSessionExpiredMessage) {
    info.icon = QStringLiteral("lock");
    info.color = QColor(0xFF, 0x98, 0x00);
    info.title = QStringLiteral("请重新登录");
  } else {
    struct Group {
      std::initializer_list<const char*> needles;
      const char* icon;
      QRgb color;
      const char* title;
    };
    // The first group with a matching word wins, so the order matters: "server returned 404"
    // matches "404" before "server" and gets search_off. Colours are 0xAARRGGBB.
    static const Group groups[] = {
        {{"socket", "connection", "network", "网络"}, "wifi_off", 0xFFFF9800, "网络连接失败"},
        {{"timeout", "超时"}, "schedule", 0xFFFF9800, "请求超时"},
        {{"404", "not found"}, "search_off", 0xFF2196F3, "内容不存在"},
        {{"permission", "unauthorized", "403"}, "lock", 0xFFF44336, "权限不足"},
        {{"500", "server", "服务器"}, "cloud_off", 0xFFF44336, "服务器错误"},
        {{"database", "sql", "数据库"}, "storage", 0xFF9C27B0, "数据加载失败"},
    };
    const QString lower = rawText.toLower();
    info.icon = QStringLiteral("error_outline");
    info.color = QColor(0x9E, 0x9E, 0x9E);
    info.title = QStringLiteral("加载失败");
    bool matched = false;
    for (const auto& group : groups) {
      for (const char* needle : group.needles) {
        // Some needles are Chinese, so they must be read as UTF-8; Latin-1 would garble them and
        // they would not match.
        if (lower.contains(QString::fromUtf8(needle))) {
          info.icon = QString::fromUtf8(group.icon);
          info.color = QColor::fromRgba(group.color);
          info.title = QString::fromUtf8(group.title);
          matched = true;
          break;
        }
      }
      if (matched) break;
    }
  }
  // A given title shows only when it is itself fit for users.
  if (!title.isEmpty()) info.title = friendlyErrorMessage(title);
  return info;
}
}  // namespace

ErrorViewInfo errorViewInfo(const std::exception_ptr& error, const QString& title) {
  return classify(friendlyErrorMessage(error), errorText(error), title);
}

ErrorViewInfo errorViewInfo(const QString& errorText, const QString& title) {
  return classify(friendlyErrorMessage(errorText), errorText, title);
}

}  // namespace pellbrook
