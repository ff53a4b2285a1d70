// libFuzzer target over the reply step: bytes → UTF-8 → JSON, the transport
// envelope opened, the envelope normalised, the 401 and business-error readers.
#include <cstddef>
#include <cstdint>

#include "data/api/api_reply.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

using pellbrook::ApiReply;
using pellbrook::Json;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pellbrook::LogUtils::setSinkForTesting([](const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = QStringLiteral("/v1/fuzz");

  // The input as a reply body.
  const Json decoded = ApiReply::decode(bytes, path);
  (void)ApiReply::saysSignedOut(decoded);
  (void)ApiReply::authErrorCode(bytes);
  try {
    (void)ApiReply::decodeBusinessError(bytes);
  } catch (const std::exception&) {
  }

  // The input as the bytes inside an envelope (mostly failing tags).
  const Json forged = {{"encrypted", bytes.toBase64().toStdString()}};
  (void)ApiReply::decode(QByteArray::fromStdString(forged.dump()), path);

  // The input sealed properly, so its text reaches the parser after opening.
  if (size <= 4096) {
    // Valid UTF-8 only: the sealing side always has text.
    const std::string text = QString::fromUtf8(bytes).toStdString();
    const Json sealed = {{"encrypted", pellbrook::secureCrypto().encryptAesGcm(std::string_view(text))}};
    const Json opened = ApiReply::decode(QByteArray::fromStdString(sealed.dump()), path);
    (void)ApiReply::normalize(opened);
  }
  return 0;
}
