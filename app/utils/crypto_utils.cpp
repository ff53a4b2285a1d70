/*
 * Turns stored Base64 ciphertext back into text. decryptParse chains strict Base64 decoding, block
 * decryption and strict UTF-8 decoding; a failure at any of the three hands back the original
 * string, so callers cannot tell it from plain text.
 */
#include "utils/crypto_utils.h"

#include <openssl/evp.h>

#include <memory>

#include "core/config/build_settings.h"
#include "utils/secure_crypto.h"

namespace pellbrook {

QByteArray CryptoUtils::aes128EcbDecrypt(const QByteArray& key, const QByteArray& ciphertext) {
  if (key.size() != 16) throw CryptoError(QStringLiteral("AES-128 needs a 16-byte key"));
  if (ciphertext.isEmpty() || ciphertext.size() % 16 != 0) {
    throw CryptoError(QStringLiteral("ciphertext is not a whole number of blocks"));
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError(QStringLiteral("cipher context unavailable"));
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr) != 1) {
    throw CryptoError(QStringLiteral("init"));
  }
  // EVP_DecryptUpdate may need room for one block beyond its input; the real size is set at the
  // end.
  QByteArray out(ciphertext.size() + 16, Qt::Uninitialized);
  int len = 0;
  int written = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_DecryptUpdate(ctx.get(), o, &len,
                        reinterpret_cast<const unsigned char*>(ciphertext.constData()),
                        int(ciphertext.size())) != 1) {
    throw CryptoError(QStringLiteral("decrypt"));
  }
  written = len;
  // The final step checks and strips the PKCS#7 padding.
  if (EVP_DecryptFinal_ex(ctx.get(), o + written, &len) != 1) {
    throw CryptoError(QStringLiteral("bad padding"));
  }
  // A 16-byte input that holds 6 bytes of text writes 0 in the update and 6 here, so 32 shrinks to
  // 6.
  out.resize(written + len);
  return out;
}

QString CryptoUtils::decryptParse(const QString& text) {
  if (text.isEmpty()) return QString();
  try {
    const auto bytes = decodeBase64Strict(text);
    if (!bytes) return text;
    // "abcd" is valid Base64 too, but its 3 bytes fail the block-size check and the text comes
    // back unchanged.
    return decodeUtf8Strict(aes128EcbDecrypt(QByteArray(build::kContentKey), *bytes));
  } catch (const std::exception&) {
    return text;
  }
}

}  // namespace pellbrook
