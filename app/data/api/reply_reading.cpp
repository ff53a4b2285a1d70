/*
 * Turns a decoded reply into a yes or no, a payload and an error text. The predicates at the top
 * decide the yes; the require functions build on them and throw ServiceError on a refusal, while
 * the optional-returning readers and countOrZero give nothing or 0 instead. Most wording goes
 * through firstMessage, which differs between callers just in the order of keys. Payloads are
 * returned as copies, so they stay valid after the reply is gone.
 */
#include "data/api/reply_reading.h"

#include <cmath>
#include <initializer_list>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// Just one text is judged: if the one lenientText picks is blank after trimming, the fallback is
// used and no further key is tried.
QString firstMessage(const Json& reply, std::initializer_list<const char*> keys, const QString& fallback) {
  const QString text = lenientText(reply, keys).value_or(QString()).trimmed();
  return text.isEmpty() ? fallback : text;
}

}  // namespace

bool succeeded(const Json& reply) { return isTrue(reply, "success"); }

// A `success` of 1 or "true" is no boolean, so it gives none rather than a yes.
std::optional<bool> statedSuccess(const Json& reply) {
  const Json* said = presentField(reply, "success");
  if (!said || !said->is_boolean()) return std::nullopt;
  return said->get<bool>();
}

bool succeededOrCodeZero(const Json& reply) {
  if (succeeded(reply)) return true;
  const Json* code = presentField(reply, "code");
  // The type check must come first, since get<double>() throws on a text. A code of 0.4 is a no
  // here.
  return code && code->is_number() && code->get<double>() == 0.0;
}

bool succeededOrWholeCodeZero(const Json& reply) {
  if (succeeded(reply)) return true;
  const Json* code = presentField(reply, "code");
  // Truncation goes towards zero, so 0.9 and -0.5 both count as 0, while 1.2 becomes 1 and is a
  // no.
  return code && code->is_number() && std::trunc(code->get<double>()) == 0.0;
}

Json replyData(const Json& reply) {
  const Json* data = presentField(reply, "data");
  return data ? *data : Json();
}

bool succeededEitherCase(const Json& reply) {
  // Just one of the two spellings is read: with `Success` false and `success` true the flag is not
  // a yes, and the code decides.
  const Json* success = presentField(reply, {"Success", "success"});
  if (success && success->is_boolean() && success->get<bool>()) return true;
  const Json* code = presentField(reply, {"Code", "code"});
  return code && code->is_number() && code->get<double>() == 0.0;
}

Json replyDataEitherCase(const Json& reply) {
  const Json* data = presentField(reply, {"Data", "data"});
  return data ? *data : Json();
}

QString serverMessageEitherCase(const Json& reply) {
  return lenientText(reply, {"Message", "msg", "message"}).value_or(QString());
}

Json requireSucceeded(const Json& reply, const QString& fallback) {
  if (!succeeded(reply)) throw ServiceError(serverMessage(reply, fallback));
  return replyData(reply);
}

Json requireSucceededFlat(const Json& reply, const QString& fallback) {
  if (!succeeded(reply)) throw ServiceError(serverMessage(reply, fallback));
  return reply;
}

Json requireSucceededWithData(const Json& reply, const QString& fallback) {
  if (!succeeded(reply) || !presentField(reply, "data")) throw ServiceError(serverMessage(reply, fallback));
  return replyData(reply);
}

Json requireSucceededPayloadInMsg(const Json& reply, const QString& fallback) {
  const Json* msg = presentField(reply, "msg");
  // A yes alone is not enough: `{"success": true, "msg": "ok"}` falls through and throws with the
  // words "ok".
  if (succeeded(reply) && msg && msg->is_object()) return *msg;
  QString words = msg ? textForm(*msg) : QString();
  words.remove(QLatin1Char(' '));
  throw ServiceError(words.isEmpty() ? fallback : words);
}

Json requireSucceededPreferringMessage(const Json& reply, const QString& fallback) {
  if (!succeeded(reply)) throw ServiceError(serverMessagePreferringMessage(reply, fallback));
  return replyData(reply);
}

Json requireSucceededOrCodeZero(const Json& reply, const QString& fallback) {
  if (!succeededOrCodeZero(reply)) throw ServiceError(serverMessagePreferringMessage(reply, fallback));
  return reply;
}

Json requireSucceededOrUnenveloped(const Json& reply, const QString& fallback) {
  if (!reply.is_object()) throw ServiceError(fallback);
  // The two tests differ on null: `{"success": null}` has an envelope and is refused, while
  // `{"code": null}` counts as a bare payload.
  const bool hasEnvelope = reply.contains("success") || presentField(reply, "code") != nullptr;
  // Called for its throw alone; the payload is picked below.
  if (hasEnvelope) requireSucceededOrCodeZero(reply, fallback);
  const auto data = reply.find("data");
  return data != reply.end() && data->is_object() ? *data : reply;
}

Json requireSucceededOrUnenvelopedVerbatim(const Json& reply, const QString& fallback) {
  if (!reply.is_object()) throw ServiceError(fallback);
  const bool hasEnvelope = reply.contains("success") || presentField(reply, "code") != nullptr;
  // The refusal is worded here because requireSucceededOrCodeZero would trim the server's text and
  // replace a blank one.
  if (hasEnvelope && !succeededOrCodeZero(reply)) {
    const Json* said = presentField(reply, "message");
    if (!said) said = presentField(reply, "msg");
    throw ServiceError(said ? textForm(*said) : fallback);
  }
  const auto data = reply.find("data");
  return data != reply.end() && data->is_object() ? *data : reply;
}

Json requireAccountSuccess(const Json& reply, const QString& fallback) {
  if (!succeededOrCodeZero(reply)) throw ServiceError(accountServerMessage(reply, fallback));
  return reply;
}

void requireSucceededOrWholeCodeZero(const Json& reply, const QString& fallback) {
  if (!succeededOrWholeCodeZero(reply)) throw ServiceError(serverMessageOrError(reply, fallback));
}

Json requireIntegerCodeZero(const Json& reply, const QString& fallback) {
  if (!reply.is_object()) throw ServiceError(fallback);
  const Json* code = presentField(reply, "code");
  // is_number_integer turns down 0.0, which the double comparisons of the other readers accept.
  const bool zero = code && code->is_number_integer() && code->get<qint64>() == 0;
  if (!zero) {
    const Json* msg = presentField(reply, "msg");
    throw ServiceError(msg ? textForm(*msg) : fallback);
  }
  const Json* data = presentField(reply, "data");
  // The empty object lets callers look up fields without a null check; a `data` that is a list is
  // dropped the same way.
  return data && data->is_object() ? *data : Json::object();
}

std::optional<Json> dataWhenSucceeded(const Json& reply) {
  if (!succeeded(reply)) return std::nullopt;
  return replyData(reply);
}

std::optional<Json> flatWhenSucceeded(const Json& reply) {
  if (!succeeded(reply)) return std::nullopt;
  return reply;
}

std::optional<Json> dataWhenCodeZero(const Json& envelope) {
  if (!envelope.is_object()) return std::nullopt;
  // find is used instead of presentField so that a null `data` can be told from a missing one:
  // `{"code": 0, "data": null}` gives an optional holding null, `{"code": 0}` an empty optional.
  const auto code = envelope.find("code");
  if (code == envelope.end() || !code->is_number() || code->get<double>() != 0) return std::nullopt;
  const auto data = envelope.find("data");
  if (data == envelope.end()) return std::nullopt;
  return *data;
}

// The server's yes or no is not looked at here, so a caller that cares must check it separately.
// With the bare key `days`, `{"code": 0, "days": 3}` gives `{"days": 3}`.
std::optional<Json> dataObjectOrBareReply(const Json& reply, std::initializer_list<const char*> bareKeys) {
  const Json data = replyData(reply);
  if (data.is_object()) return data;
  if (!reply.is_object()) return std::nullopt;
  for (const char* key : bareKeys) {
    // A key whose value is null still counts as carried.
    if (!reply.contains(key)) return std::nullopt;
  }
  Json bare = reply;
  for (const char* key : {"code", "msg", "message", "success"}) bare.erase(key);
  return bare;
}

int countOrZero(const Json& reply, const char* key) {
  if (!succeeded(reply)) return 0;
  // Kept in a local because `count` may point into it until the value is read.
  const Json data = replyData(reply);
  const Json* count = presentField(reply, key);
  // The reply's own key wins even when it is 0: a 0 beside a `data` holding 5 gives 0.
  if (!count) count = presentField(data, key);
  const auto value = count ? lenientInteger(*count) : std::nullopt;
  return value && *value > 0 ? int(*value) : 0;
}

QString serverMessage(const Json& reply, const QString& fallback) {
  return firstMessage(reply, {"msg", "message"}, fallback);
}

QString serverMessagePreferringMessage(const Json& reply, const QString& fallback) {
  return firstMessage(reply, {"message", "msg"}, fallback);
}

QString serverMessageOrError(const Json& reply, const QString& fallback) {
  return firstMessage(reply, {"msg", "message", "error"}, fallback);
}

QString accountServerMessage(const Json& reply, const QString& fallback) {
  const QString text = firstMessage(reply, {"message", "msg", "code"}, fallback);
  // The comparison ignores case, and a "null" in `message` leads to the fallback without trying
  // `msg` or `code`.
  return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? fallback : text;
}

}  // namespace pellbrook
