#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "core/errors/app_error.h"
#include "core/json/json_fwd.h"

namespace pellbrook {

// A failed encryption or decryption. Its message never holds key material.
class CryptoError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("CryptoException: ") + message(); }
};

// The transport envelope of request and reply bodies: standard Base64 of
// IV (12 random bytes) + AES-256-GCM ciphertext + 16-byte tag, no associated data.
class SecureCryptoUtils {
 public:
  static constexpr int kIvLength = 12;
  static constexpr int kTagLength = 16;

  // `key` is the 32-byte AES-256 key; the default is the build's transport key.
  SecureCryptoUtils();
  explicit SecureCryptoUtils(QByteArray key);

  // The Base64 envelope text of `data` as JSON text, or none when it cannot
  // be encoded or encrypted (the caller then sends the body as it is).
  std::optional<std::string> encryptRequest(const Json& data) const;
  // The envelope text of a text (throws CryptoError). The byte forms work on
  // UTF-8 and Base64 directly; the hot paths use them.
  QString encryptAesGcm(const QString& text) const;
  std::string encryptAesGcm(std::string_view utf8) const;
  QByteArray encryptBytes(const QByteArray& plaintext) const;

  // The JSON value inside an envelope text, or none on any failure.
  std::optional<Json> decryptResponse(std::string_view text) const;
  std::optional<Json> decryptResponse(const QString& text) const;
  // The plaintext of an envelope text (throws CryptoError, also for
  // plaintext that is not UTF-8).
  QString decryptAesGcm(const QString& text) const;
  std::string decryptAesGcm(std::string_view text) const;
  QByteArray decryptBytes(const QByteArray& envelope) const;

  // The raw primitives (known-answer tests, the test server). Seal gives
  // ciphertext followed by the tag; open verifies the tag. Both throw CryptoError.
  static QByteArray aes256GcmSeal(const QByteArray& key, const QByteArray& iv,
                                  const QByteArray& plaintext, const QByteArray& aad = {});
  static QByteArray aes256GcmOpen(const QByteArray& key, const QByteArray& iv,
                                  const QByteArray& ciphertextAndTag, const QByteArray& aad = {});
  // Cryptographically secure random bytes (throws CryptoError).
  static QByteArray randomBytes(int count);

 private:
  QByteArray key_;
};

// The process-wide instance over the build's transport key.
SecureCryptoUtils& secureCrypto();

// Strict UTF-8 decoding: throws CryptoError on malformed bytes.
QString decodeUtf8Strict(const QByteArray& bytes);
// Strict standard Base64 decoding (RFC 4648 alphabet, padding optional);
// none on any character outside the alphabet.
std::optional<QByteArray> decodeBase64Strict(QByteArrayView text);
std::optional<QByteArray> decodeBase64Strict(const QString& text);
// Standard Base64 with padding.
QByteArray encodeBase64(QByteArrayView bytes);

}  // namespace pellbrook
