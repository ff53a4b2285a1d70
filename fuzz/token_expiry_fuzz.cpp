// The expiry of an access token, read by the app (refresh ahead of time) and
// by the servers of ours: the token as a whole, and the input as its payload.
#include "fuzz_target.h"

#include "api_server_kit/api_protocol.h"
#include "data/api/api_client.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(token_expiry)(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  constexpr qint64 kNow = 1'767'225'600'000;  // 2026-01-01
  const QString token = QString::fromUtf8(bytes);
  (void)ApiClient::isTokenExpiringSoon(token, kNow);
  (void)protocol::jwtExpiry(token);

  const QString shaped = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                         QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                         QStringLiteral(".c2ln");
  const bool soon = ApiClient::isTokenExpiringSoon(shaped, kNow);
  // A payload whose expiry the server reads as far ahead is never due for refresh.
  if (const auto exp = protocol::jwtExpiry(shaped); exp && *exp > kNow / 1000 + 3600 && *exp < 8'000'000'000'000LL) {
    PELLBROOK_FUZZ_CHECK(!soon);
  }
  return 0;
}
