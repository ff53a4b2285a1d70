/*
 * Turns one part of a token into JSON, giving none at the first step that fails.
 */
#include "data/api/jwt_claims.h"

#include <QByteArray>
#include <QStringList>

#include "core/json/json_input.h"
#include "utils/secure_crypto.h"

namespace pellbrook {

// Only the dots are counted, so empty parts pass, as in "a..b".
bool isJwtShaped(const QString& token) { return token.count(QLatin1Char('.')) == 2; }

std::optional<Json> jwtPayload(const QString& token) {
  if (!isJwtShaped(token)) return std::nullopt;
  return jwtPartJson(token.section(QLatin1Char('.'), 1, 1));
}

std::optional<Json> jwtPartJson(QString part) {
  // Checked before toLatin1, which cannot represent characters beyond Latin-1.
  for (QChar c : part) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  // A length of 1 modulo 4 is no Base64 at all; 2 and 3 lack their padding.
  if (part.size() % 4 == 1) return std::nullopt;
  while (part.size() % 4 != 0) part.append(QLatin1Char('='));
  // Ten characters, for example, arrive here padded to twelve and decode to seven bytes.
  const auto bytes = QByteArray::fromBase64Encoding(
      part.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) return std::nullopt;
  try {
    return parseJson(decodeUtf8Strict(*bytes).toStdString(), json_limits::kToken);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pellbrook
