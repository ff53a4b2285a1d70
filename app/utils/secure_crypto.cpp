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

std::optional<QByteArray> decodeBase64Strict(QByteArrayView text) {
  // OpenSSL's block decoder: several times faster than QByteArray's on large
  // replies. It wants whole quads, so missing padding is restored first.
  QByteArray input = text.toByteArray();
  if (input.size() % 4 == 1) return std::nullopt;
  while (input.size() % 4 != 0) input.append('=');
  if (input.isEmpty()) return QByteArray();
  for (qsizetype i = 0; i < input.size(); ++i) {
    const char c = input[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/';
    const bool padding = c == '=' && i >= input.size() - 2 && (i == input.size() - 1 || input[i + 1] == '=');
    if (!alphabet && !padding) return std::nullopt;
  }
  QByteArray out(input.size() / 4 * 3, Qt::Uninitialized);
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()));
  if (written < 0) return std::nullopt;
  const int padding = input.endsWith("==") ? 2 : input.endsWith('=') ? 1 : 0;
  out.resize(written - padding);
  return out;
}

std::optional<QByteArray> decodeBase64Strict(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  return decodeBase64Strict(QByteArrayView(text.toLatin1()));
}

QByteArray encodeBase64(QByteArrayView bytes) {
  QByteArray out((bytes.size() + 2) / 3 * 4 + 1, Qt::Uninitialized);
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(written);
  return out;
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

namespace {
// The length in UTF-16 code units of UTF-8 text, as a QString would count it.
qsizetype utf16Length(std::string_view utf8) {
  qsizetype units = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) ++units;
    if (b >= 0xF0) ++units;  // a surrogate pair
  }
  return units;
}
}  // namespace

std::string SecureCryptoUtils::encryptAesGcm(std::string_view utf8) const {
  try {
    const QByteArray sealed = encodeBase64(encryptBytes(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()))));
    LogUtils::log(QStringLiteral("🔒 加密成功: 明文长度=%1, 密文长度=%2").arg(utf16Length(utf8)).arg(sealed.size()));
    return sealed.toStdString();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 加密异常: ") + errorText(e));
    throw;
  }
}

QString SecureCryptoUtils::encryptAesGcm(const QString& text) const {
  return QString::fromStdString(encryptAesGcm(std::string_view(text.toStdString())));
}

std::string SecureCryptoUtils::decryptAesGcm(std::string_view text) const {
  try {
    const auto bytes = decodeBase64Strict(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!bytes) throw CryptoError(QStringLiteral("invalid Base64"));
    LogUtils::log(QStringLiteral("🔓 解密开始: 密文长度=%1, 解码后=%2字节").arg(text.size()).arg(bytes->size()));
    const QByteArray plain = decryptBytes(*bytes);
    if (!plain.isValidUtf8()) throw CryptoError(QStringLiteral("malformed UTF-8"));
    std::string result = plain.toStdString();
    LogUtils::log(QStringLiteral("🔓 解密成功: 明文长度=%1").arg(utf16Length(result)));
    return result;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 解密异常: ") + errorText(e));
    throw;
  }
}

QString SecureCryptoUtils::decryptAesGcm(const QString& text) const {
  return QString::fromStdString(decryptAesGcm(std::string_view(text.toStdString())));
}

std::optional<std::string> SecureCryptoUtils::encryptRequest(const Json& data) const {
  try {
    return encryptAesGcm(std::string_view(data.dump()));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加密失败: ") + errorText(e));
    return std::nullopt;
  }
}

std::optional<Json> SecureCryptoUtils::decryptResponse(std::string_view text) const {
  try {
    return Json::parse(decryptAesGcm(text));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("解密失败: ") + errorText(e));
    return std::nullopt;
  }
}

std::optional<Json> SecureCryptoUtils::decryptResponse(const QString& text) const {
  return decryptResponse(std::string_view(text.toStdString()));
}

SecureCryptoUtils& secureCrypto() {
  static SecureCryptoUtils instance;
  return instance;
}

}  // namespace pellbrook
