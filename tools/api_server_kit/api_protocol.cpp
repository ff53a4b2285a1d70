/*
 * Makes JWT-shaped tokens and reads their expiry back, and wraps JSON in the protocol's envelopes.
 * jwtExpiry decodes only the middle part of a token, so the header and signature written by
 * makeJwt and jwtAroundPayload play no part in it. seal puts the encrypted text under a single
 * "encrypted" key, the shape that openRequestBody recognises.
 */
#include "api_server_kit/api_protocol.h"

#include <QAtomicInteger>
#include <QStringList>

#include "core/json/json_input.h"
#include "utils/secure_crypto.h"

namespace pellbrook::protocol {
namespace {
QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
}  // namespace

QString makeJwt(qint64 expSeconds, const QString& subject, const Json& claims) {
  // Shared by every call in the process and atomic, so tokens made on several threads at once
  // still get different numbers.
  static QAtomicInteger<qint64> serial = 0;
  const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  // The random part keeps tokens unique across restarts of a server that
  // persists them.
  Json payload = {{"sub", subject.toStdString()},
                  {"exp", expSeconds},
                  {"jti", base64Url(SecureCryptoUtils::randomBytes(9)).toStdString() + '-' +
                              std::to_string(qint64(++serial))}};
  // update() overwrites equal keys: a claim named "sub" or "exp" replaces the value taken from the
  // arguments.
  if (claims.is_object()) payload.update(claims);
  return QString::fromLatin1(base64Url(QByteArray::fromStdString(header.dump())) + '.' +
                             base64Url(QByteArray::fromStdString(payload.dump())) + '.' +
                             base64Url(QByteArrayLiteral("test-signature")));
}

std::optional<qint64> jwtExpiry(const QString& token) {
  const auto parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  const auto claims = tryParseJson(
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding).toStdString(), json_limits::kToken);
  if (!claims || !claims->is_object()) return std::nullopt;
  const auto exp = claims->find("exp");
  // An "exp" written as text or as a fraction such as 1.5 counts as none.
  if (exp == claims->end() || !exp->is_number_integer()) return std::nullopt;
  return exp->get<qint64>();
}

QString jwtAroundPayload(const QByteArray& payload, bool padded) {
  const QByteArray part = padded ? payload.toBase64(QByteArray::Base64UrlEncoding) : base64Url(payload);
  return QStringLiteral("h.") + QString::fromLatin1(part) + QStringLiteral(".s");
}

Json seal(const Json& value) {
  return Json{{"encrypted", secureCrypto().encryptRequest(value).value()}};
}

std::optional<Json> openRequestBody(const Json& body) {
  if (body.is_object() && body.size() == 1 && body.contains("encrypted") && body["encrypted"].is_string()) {
    std::string text;
    try {
      text = secureCrypto().decryptAesGcm(std::string_view(body["encrypted"].get_ref<const std::string&>()));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // Parsed outside the try so that a JsonInputError reaches readHttpRequest, which answers 400
    // for text nested too deep; returning none here would give the request a null body instead.
    return parseJson(text, json_limits::kRequestBody);
  }
  return body;
}

Json envelope(const Json& data, const Json& code, const QString& msg) {
  Json out = {{"code", code}, {"msg", msg.toStdString()}};
  if (!data.is_null()) out["data"] = data;
  return out;
}

}  // namespace pellbrook::protocol
