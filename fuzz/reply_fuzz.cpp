// The reply step: bytes → UTF-8 → JSON, the transport envelope opened (forged
// and properly sealed), the envelope normalised, the 401 and business-error
// readers of the account endpoints.
#include "fuzz_target.h"

#include "data/api/api_reply.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

using pellbrook::ApiReply;
using pellbrook::Json;

namespace {

QByteArray sealed(const std::string& text) {
  const Json envelope = {{"encrypted", pellbrook::secureCrypto().encryptAesGcm(std::string_view(text))}};
  return QByteArray::fromStdString(envelope.dump());
}

void readAsBusinessError(const QByteArray& body) {
  try {
    (void)ApiReply::decodeBusinessError(body);
  } catch (const std::exception&) {
    // Not UTF-8 or not JSON: documented, the caller goes on with the error.
  }
}

}  // namespace

PELLBROOK_FUZZ_TARGET(reply)(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    pellbrook::LogUtils::setSinkForTesting([](const QString&) {});
    return true;
  }();
  (void)quiet;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = QStringLiteral("/v1/fuzz");

  // The input as a reply body.
  const Json decoded = ApiReply::decode(bytes, path);
  (void)ApiReply::saysSignedOut(decoded);
  (void)ApiReply::keysOf(decoded);
  (void)ApiReply::authErrorCode(bytes);
  readAsBusinessError(bytes);

  // The input as the bytes inside an envelope whose tag never verifies.
  const Json forged = {{"encrypted", bytes.toBase64().toStdString()}};
  (void)ApiReply::decode(QByteArray::fromStdString(forged.dump()), path);

  // The input sealed properly, so its text reaches the parsers after opening:
  // the reply step and the business-error branch of the account endpoints.
  // The sealing side always has text, so only valid UTF-8 is sealed.
  if (bytes.isValidUtf8()) {
    const QByteArray envelope = sealed(bytes.toStdString());
    const Json opened = ApiReply::decode(envelope, path);
    (void)ApiReply::saysSignedOut(opened);
    (void)ApiReply::normalize(opened);
    readAsBusinessError(envelope);
  }
  return 0;
}
