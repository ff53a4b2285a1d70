#include "utils/secure_crypto.h"

#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/config/build_settings.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext() {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError(QStringLiteral("cipher context unavailable"));
  return ctx;
}

void check(int ok, const char* step) {
  if (ok != 1) throw CryptoError(QString::fromLatin1(step));
}

const unsigned char* u(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

QString decodeUtf8Strict(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw CryptoError(QStringLiteral("malformed UTF-8"));
  return text;
}

std::optional<QByteArray> decodeBase64Strict(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  auto result = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

QByteArray SecureCryptoUtils::randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  check(RAND_bytes(u(bytes), count), "random source failed");
  return bytes;
}

QByteArray SecureCryptoUtils::aes256GcmSeal(const QByteArray& key, const QByteArray& iv,
                                            const QByteArray& plaintext, const QByteArray& aad) {
  if (key.size() != 32) throw CryptoError(QStringLiteral("AES-256 needs a 32-byte key"));
  if (iv.isEmpty()) throw CryptoError(QStringLiteral("empty IV"));
  auto ctx = newContext();
  check(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr), "iv length");
  check(EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(iv)), "key");
  int len = 0;
  if (!aad.isEmpty()) check(EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())), "aad");
  QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
  int written = 0;
  if (!plaintext.isEmpty()) {
    check(EVP_EncryptUpdate(ctx.get(), u(out), &len, u(plaintext), int(plaintext.size())), "encrypt");
    written = len;
  }
  check(EVP_EncryptFinal_ex(ctx.get(), u(out) + written, &len), "final");
  written += len;
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, u(out) + written), "tag");
  out.resize(written + kTagLength);
  return out;
}

QByteArray SecureCryptoUtils::aes256GcmOpen(const QByteArray& key, const QByteArray& iv,
                                            const QByteArray& ciphertextAndTag, const QByteArray& aad) {
  if (key.size() != 32) throw CryptoError(QStringLiteral("AES-256 needs a 32-byte key"));
  if (iv.isEmpty()) throw CryptoError(QStringLiteral("empty IV"));
  if (ciphertextAndTag.size() < kTagLength) throw CryptoError(QStringLiteral("input too short"));
  const qsizetype cipherLength = ciphertextAndTag.size() - kTagLength;
  QByteArray tag = ciphertextAndTag.right(kTagLength);
  auto ctx = newContext();
  check(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr), "iv length");
  check(EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(iv)), "key");
  int len = 0;
  if (!aad.isEmpty()) check(EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())), "aad");
  QByteArray out(cipherLength + 16, Qt::Uninitialized);
  int written = 0;
  if (cipherLength > 0) {
    check(EVP_DecryptUpdate(ctx.get(), u(out), &len, u(ciphertextAndTag), int(cipherLength)), "decrypt");
    written = len;
  }
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, u(tag)), "tag");
  if (EVP_DecryptFinal_ex(ctx.get(), u(out) + written, &len) != 1) {
    throw CryptoError(QStringLiteral("authentication tag mismatch"));
  }
  out.resize(written + len);
  return out;
}

SecureCryptoUtils::SecureCryptoUtils() : SecureCryptoUtils(QByteArray(build::kTransportKey)) {}

SecureCryptoUtils::SecureCryptoUtils(QByteArray key) : key_(std::move(key)) {}

QByteArray SecureCryptoUtils::encryptBytes(const QByteArray& plaintext) const {
  const QByteArray iv = randomBytes(kIvLength);
  return iv + aes256GcmSeal(key_, iv, plaintext);
}

QByteArray SecureCryptoUtils::decryptBytes(const QByteArray& envelope) const {
  if (envelope.size() < kIvLength + kTagLength) {
    throw CryptoError(QStringLiteral("envelope too short: %1 bytes").arg(envelope.size()));
  }
  return aes256GcmOpen(key_, envelope.left(kIvLength), envelope.mid(kIvLength));
}

QString SecureCryptoUtils::encryptAesGcm(const QString& text) const {
  try {
    const QString result = QString::fromLatin1(encryptBytes(text.toUtf8()).toBase64());
    LogUtils::log(QStringLiteral("🔒 加密成功: 明文长度=%1, 密文长度=%2").arg(text.size()).arg(result.size()));
    return result;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 加密异常: ") + errorText(e));
    throw;
  }
}

QString SecureCryptoUtils::decryptAesGcm(const QString& text) const {
  try {
    const auto bytes = decodeBase64Strict(text);
    if (!bytes) throw CryptoError(QStringLiteral("invalid Base64"));
    LogUtils::log(QStringLiteral("🔓 解密开始: 密文长度=%1, 解码后=%2字节").arg(text.size()).arg(bytes->size()));
    const QString plain = decodeUtf8Strict(decryptBytes(*bytes));
    LogUtils::log(QStringLiteral("🔓 解密成功: 明文长度=%1").arg(plain.size()));
    return plain;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 解密异常: ") + errorText(e));
    throw;
  }
}

std::optional<QString> SecureCryptoUtils::encryptRequest(const Json& data) const {
  try {
    const std::string json = data.dump();
    return encryptAesGcm(QString::fromStdString(json));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加密失败: ") + errorText(e));
    return std::nullopt;
  }
}

std::optional<Json> SecureCryptoUtils::decryptResponse(const QString& text) const {
  try {
    const QString plain = decryptAesGcm(text);
    return Json::parse(plain.toStdString());
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("解密失败: ") + errorText(e));
    return std::nullopt;
  }
}

SecureCryptoUtils& secureCrypto() {
  static SecureCryptoUtils instance;
  return instance;
}

}  // namespace pellbrook
