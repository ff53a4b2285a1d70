#pragma once

#include <QByteArray>
#include <QString>

namespace pellbrook {

// Deciphering of the question analyses that the question database stores as
// Base64 of AES-128-ECB (PKCS#7) under the build's content key.
class CryptoUtils {
 public:
  // The deciphered text; "" for ""; the input unchanged when it was never
  // enciphered (or cannot be deciphered), so plain and enciphered texts both pass.
  static QString decryptParse(const QString& text);

  // The raw primitive under an explicit 16-byte key (throws CryptoError).
  static QByteArray aes128EcbDecrypt(const QByteArray& key, const QByteArray& ciphertext);
};

}  // namespace pellbrook
