/*
 * Turns a callback-style exchange over a method channel into one awaitable result. authorize()
 * stores a fresh one-shot in pending_, invokes the native side and waits; handleNativeCall()
 * completes that one-shot with a profile, a failure text, or neither for a cancellation. The
 * handler is registered on construction, so a callback may arrive with no request open and is then
 * ignored. The payload helpers accept maps, hashes and JSON text, and the handler and its log line
 * both read arguments through them.
 */
#include "core/auth/huawei_profile_authorizer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/json/json.h"

#include "core/json/json_input.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

constexpr qint64 kUserCancelledCode = 1001502012;

void log(const QString& line) { LogUtils::log(QStringLiteral("🪪 [HuaweiProfileAuthorizer] ") + line); }

// Invalid and null values both become an empty string, so callers need to test only for emptiness.
QString textOf(const QVariant& value) { return value.isValid() && !value.isNull() ? value.toString() : QString(); }

// The arguments for a log line; the authorisation code is a credential and
// never reaches the log.
QString describe(const QVariant& arguments) {
  if (!arguments.isValid() || arguments.isNull()) return QStringLiteral("null");
  auto payload = HuaweiProfileAuthorizer::parsePayload(arguments);
  if (payload && payload->contains(QStringLiteral("authorizationCode"))) {
    // payload is a copy, so masking it leaves the code intact in the arguments the handler reads
    // next.
    payload->insert(QStringLiteral("authorizationCode"), QStringLiteral("***"));
    return QString::fromUtf8(QJsonDocument::fromVariant(*payload).toJson(QJsonDocument::Compact));
  }
  if (arguments.typeId() == QMetaType::QString) return arguments.toString();
  return QString::fromUtf8(QJsonDocument::fromVariant(arguments).toJson(QJsonDocument::Compact));
}

}  // namespace

HuaweiProfileAuthorization HuaweiProfileAuthorization::fromPayload(const std::optional<QVariantMap>& map) {
  // With no map every field is empty, and trimming makes a field of blanks count as empty too.
  const auto field = [&](const char* key) {
    return map ? textOf(map->value(QLatin1String(key))).trimmed() : QString();
  };
  return HuaweiProfileAuthorization{field("authorizationCode"), field("openId"), field("unionId"), field("nickName"),
                                    field("avatarUrl")};
}

// The support check given here returns false, so authorize() on this instance logs and returns
// nullopt before it touches the channel.
HuaweiProfileAuthorizer& HuaweiProfileAuthorizer::instance() {
  // The desktop build has no Huawei account component.
  static HuaweiProfileAuthorizer authorizer(std::make_shared<UnimplementedMethodChannel>(kHuaweiProfileChannel),
                                            [] { return false; });
  return authorizer;
}

HuaweiProfileAuthorizer::HuaweiProfileAuthorizer(std::shared_ptr<MethodChannel> channel, IsSupported isSupported)
    : channel_(std::move(channel)), isSupported_(std::move(isSupported)) {
  // The handler captures a bare `this`, so the channel must not call it once this object is gone.
  channel_->setMethodCallHandler(
      [this](QString method, QVariant arguments) { return handleNativeCall(std::move(method), std::move(arguments)); });
}

QCoro::Task<std::optional<HuaweiProfileAuthorization>> HuaweiProfileAuthorizer::authorize() {
  if (!isSupported_()) {
    log(QStringLiteral("当前平台不支持华为资料授权"));
    co_return std::nullopt;
  }
  // A new request replaces one whose answer never came.
  pending_.reset();
  // Must be in place before invokeMethod(), because a callback that arrives during that call is
  // dropped unless it finds an open request.
  pending_.emplace();
  // The copy shares its state with *pending_, so this coroutine holds on to its own one-shot even
  // if a later authorize() replaces the member.
  OneShot<Outcome> request = *pending_;
  co_await channel_->invokeMethod(QStringLiteral("authorize"));
  // A negative limit starts no timer. If the answer already came during invokeMethod(), the wait
  // finds it finished and continues without suspending.
  auto waiting = request.wait(std::chrono::milliseconds(-1));
  const std::optional<Outcome> outcome = co_await waiting;
  if (!outcome) co_return std::nullopt;
  // A cancellation carries neither failure nor authorization, so it passes this test and returns
  // nullopt, the same result as an unsupported platform.
  if (outcome->failure) throw ServiceError(*outcome->failure);
  co_return outcome->authorization;
}

QCoro::Task<> HuaweiProfileAuthorizer::handleNativeCall(QString method, QVariant arguments) {
  log(QStringLiteral("native callback=") + method + QStringLiteral(", args=") + describe(arguments));
  // A completed one-shot stays in pending_ until the next request, so finished() is what turns
  // away a second callback for the same one.
  if (!pending_ || pending_->finished()) {
    log(QStringLiteral("当前没有待处理的 completer，忽略回调"));
    co_return;
  }
  if (method == QLatin1String("profileSuccess")) {
    const auto authorization = HuaweiProfileAuthorization::fromPayload(parsePayload(arguments));
    if (authorization.isComplete()) {
      log(QStringLiteral("profileSuccess 数据完整"));
      pending_->complete(Outcome{authorization, std::nullopt});
    } else {
      log(QStringLiteral("profileSuccess 但数据不完整"));
      // An incomplete profile is reported as a failure, which authorize() throws as a ServiceError
      // with this text.
      pending_->complete(Outcome{std::nullopt, QStringLiteral("华为资料授权信息不完整，请稍后重试")});
    }
  } else if (method == QLatin1String("profileError")) {
    const auto payload = parsePayload(arguments);
    // Without a payload or a numeric code this is nullopt, which never equals the cancel code, so
    // the callback is treated as an error.
    const auto code = parseCode(payload ? payload->value(QStringLiteral("code")) : QVariant());
    const QString message = extractMessage(arguments);
    if (code == kUserCancelledCode) {
      log(QStringLiteral("用户取消华为资料授权"));
      pending_->complete(Outcome{std::nullopt, std::nullopt});
    } else {
      log(QStringLiteral("华为资料授权错误: ") + message);
      pending_->complete(Outcome{std::nullopt, message});
    }
  }
  // "profileStart" and anything else: nothing to do.
}

std::optional<QVariantMap> HuaweiProfileAuthorizer::parsePayload(const QVariant& arguments) {
  switch (arguments.typeId()) {
    case QMetaType::QVariantMap:
      return arguments.toMap();
    case QMetaType::QVariantHash: {
      QVariantMap copy;
      const QVariantHash hash = arguments.toHash();
      for (auto it = hash.begin(); it != hash.end(); ++it) copy.insert(it.key(), it.value());
      return copy;
    }
    case QMetaType::QString: {
      const QString text = arguments.toString().trimmed();
      if (text.isEmpty()) return std::nullopt;
      const auto parsed = tryParseJson(text.toStdString(), json_limits::kReply);
      // Text that does not parse is kept as the message: "denied" becomes {message: "denied"}.
      // Valid JSON that is not an object, such as [1], gives nullopt on the next line.
      if (!parsed) return QVariantMap{{QStringLiteral("message"), text}};
      if (!parsed->is_object()) return std::nullopt;
      // Parsed a second time by Qt, whose toVariantMap() gives the same map type as the other
      // cases.
      return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
    }
    default:
      return std::nullopt;
  }
}

std::optional<qint64> HuaweiProfileAuthorizer::parseCode(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toLongLong();
    default:
      break;
  }
  bool ok = false;
  // Other types go through their text: "1001502012" yields that number, while "12a" or a missing
  // value leaves ok false and gives nullopt.
  const qint64 code = textOf(value).toLongLong(&ok, 10);
  return ok ? std::optional(code) : std::nullopt;
}

// Tries the payload's message first, then the raw string, then a fixed text, so the result is
// never empty. A map whose message is blank goes straight to the fixed text.
QString HuaweiProfileAuthorizer::extractMessage(const QVariant& arguments) {
  const auto payload = parsePayload(arguments);
  const QString message = payload ? textOf(payload->value(QStringLiteral("message"))).trimmed() : QString();
  if (!message.isEmpty()) return message;
  if (arguments.typeId() == QMetaType::QString && !arguments.toString().trimmed().isEmpty()) {
    return arguments.toString().trimmed();
  }
  return QStringLiteral("华为资料授权失败，请稍后重试");
}

}  // namespace pellbrook
