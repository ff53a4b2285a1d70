/*
 * Encrypts and decrypts text with AES-256-GCM and carries the result as Base64. Outgoing JSON is
 * dumped to UTF-8, sealed and encoded; incoming text takes the reverse path and is parsed only
 * after its tag and its UTF-8 have been checked. An envelope is the IV, the ciphertext and the tag
 * in that order, and both directions rely on this layout. Failures in sealing and opening travel
 * as CryptoError through the text methods, which log and rethrow, up to encryptRequest and
 * decryptResponse, which turn them into nullopt.
 */
#include "utils/secure_crypto.h"

#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <memory>

#include "core/config/build_settings.h"
#include "core/json/json_input.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext() {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError(QStringLiteral("cipher context unavailable"));
  return ctx;
}

// The OpenSSL calls passed in here return 1 on success; `step` becomes the text of the error.
void check(int ok, const char* step) {
  if (ok != 1) throw CryptoError(QString::fromLatin1(step));
}

const unsigned char* u(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}
// data() detaches a shared array first, so writing through this pointer cannot change another
// copy.
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

QString decodeUtf8Strict(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() is lazy: the conversion to QString does the work, so it has to happen before
  // hasError() is asked.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw CryptoError(QStringLiteral("malformed UTF-8"));
  return text;
}

// Empty input gives an empty array, not nullopt. "TQ" is padded to "TQ==", decoded to three bytes
// and cut to the single byte "M".
std::optional<QByteArray> decodeBase64Strict(QByteArrayView text) {
  // OpenSSL's block decoder: several times faster than QByteArray's on large
  // replies. It wants whole quads, so missing padding is restored first (in a
  // copy only then).
  if (text.size() % 4 == 1) return std::nullopt;
  // Declared outside the block because `text` may end up viewing it until the function returns.
  QByteArray padded;
  if (text.size() % 4 != 0) {
    padded = text.toByteArray();
    while (padded.size() % 4 != 0) padded.append('=');
    text = padded;
  }
  if (text.isEmpty()) return QByteArray();
  static constexpr auto kAlphabet = [] {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[size_t(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c) table[size_t(c)] = true;
    table[size_t('+')] = table[size_t('/')] = true;
    return table;
  }();
  const qsizetype size = text.size();
  // The size is a non-zero multiple of 4 here, so both reads stay in range.
  const int padding = text[size - 1] == '=' ? (text[size - 2] == '=' ? 2 : 1) : 0;
  // EVP_DecodeBlock would skip white space at the ends, so each character is checked first. An '='
  // ahead of the padding is refused too: "A=BC" fails at its second character.
  for (qsizetype i = 0; i < size - padding; ++i) {
    if (!kAlphabet[static_cast<unsigned char>(text[i])]) return std::nullopt;
  }
  QByteArray out(size / 4 * 3, Qt::Uninitialized);
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()), int(size));
  if (written < 0) return std::nullopt;
  // The block decoder counts three bytes per quad, padding included: "TWE=" reports 3, and less 1
  // that leaves "Ma".
  out.resize(written - padding);
  return out;
}

std::optional<QByteArray> decodeBase64Strict(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  // The temporary Latin-1 array lives until the call has returned, and the result owns its bytes,
  // so the view does not dangle.
  return decodeBase64Strict(QByteArrayView(text.toLatin1()));
}

QByteArray encodeBase64(QByteArrayView bytes) {
  // Four characters per started group of three, plus the NUL that EVP_EncodeBlock appends: 5 bytes
  // need 8 + 1. The returned count omits the NUL, so the resize drops it.
  QByteArray out((bytes.size() + 2) / 3 * 4 + 1, Qt::Uninitialized);
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(written);
  return out;
}

QByteArray SecureCryptoUtils::randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  // The buffer starts uninitialised, so a failed draw must throw rather than return its contents.
  check(RAND_bytes(u(bytes), count), "random source failed");
  return bytes;
}

namespace {

// The algorithm fetched once: an implicit fetch on every call costs more
// than the cipher itself on small bodies. The cipher state is per call.
const EVP_CIPHER* aes256Gcm() {
  // Initialised once even when threads race, and kept until the process ends. A failed fetch is
  // remembered as null, and later calls then use the built-in cipher.
  static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return fetched ? fetched : EVP_aes_256_gcm();
}

void checkKeyAndIv(const QByteArray& key, qsizetype ivLength) {
  // OpenSSL reads 32 bytes through a bare pointer, so a shorter key would be read past its end.
  if (key.size() != 32) throw CryptoError(QStringLiteral("AES-256 needs a 32-byte key"));
  if (ivLength == 0) throw CryptoError(QStringLiteral("empty IV"));
}

// Ciphertext of `length` bytes followed by the tag, written to `out`.
void sealInto(const QByteArray& key, const unsigned char* iv, int ivLength, const unsigned char* plain, int length,
              const QByteArray& aad, unsigned char* out) {
  auto ctx = newContext();
  // Set up in three steps: cipher, IV length, then key and IV. The length has to be in place
  // before the IV is read.
  check(EVP_EncryptInit_ex(ctx.get(), aes256Gcm(), nullptr, nullptr, nullptr), "init");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, ivLength, nullptr), "iv length");
  check(EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), iv), "key");
  int len = 0;
  // A null output marks data that is authenticated but not encrypted; it must go in before the
  // plaintext.
  if (!aad.isEmpty()) check(EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())), "aad");
  int written = 0;
  if (length > 0) {
    check(EVP_EncryptUpdate(ctx.get(), out, &len, plain, length), "encrypt");
    written = len;
  }
  check(EVP_EncryptFinal_ex(ctx.get(), out + written, &len), "final");
  written += len;
  // The tag can be fetched only after the final step, and lands directly behind the ciphertext.
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, SecureCryptoUtils::kTagLength, out + written), "tag");
}

// The plaintext of `length` bytes of ciphertext followed by the tag; the tag is verified.
QByteArray openFrom(const QByteArray& key, const unsigned char* iv, int ivLength, const unsigned char* sealed,
                    qsizetype length, const QByteArray& aad) {
  // Keeps the subtraction below from going negative. Exactly the tag's length is allowed and means
  // an empty plaintext.
  if (length < SecureCryptoUtils::kTagLength) throw CryptoError(QStringLiteral("input too short"));
  const int cipherLength = int(length - SecureCryptoUtils::kTagLength);
  unsigned char tag[SecureCryptoUtils::kTagLength];
  std::memcpy(tag, sealed + cipherLength, sizeof tag);
  auto ctx = newContext();
  check(EVP_DecryptInit_ex(ctx.get(), aes256Gcm(), nullptr, nullptr, nullptr), "init");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, ivLength, nullptr), "iv length");
  check(EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), iv), "key");
  int len = 0;
  if (!aad.isEmpty()) check(EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())), "aad");
  QByteArray out(cipherLength + 16, Qt::Uninitialized);
  int written = 0;
  if (cipherLength > 0) {
    check(EVP_DecryptUpdate(ctx.get(), u(out), &len, sealed, cipherLength), "decrypt");
    written = len;
  }
  // The expected tag must be set before the final call, which compares it. Until that succeeds the
  // bytes in `out` are unverified and must not leave this function.
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, SecureCryptoUtils::kTagLength, tag), "tag");
  if (EVP_DecryptFinal_ex(ctx.get(), u(out) + written, &len) != 1) {
    throw CryptoError(QStringLiteral("authentication tag mismatch"));
  }
  out.resize(written + len);
  return out;
}

}  // namespace

// The result holds no IV, so the caller must keep it for opening, and must not use it twice under
// one key, which would break GCM.
QByteArray SecureCryptoUtils::aes256GcmSeal(const QByteArray& key, const QByteArray& iv,
                                            const QByteArray& plaintext, const QByteArray& aad) {
  checkKeyAndIv(key, iv.size());
  QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
  sealInto(key, u(iv), int(iv.size()), u(plaintext), int(plaintext.size()), aad, u(out));
  return out;
}

QByteArray SecureCryptoUtils::aes256GcmOpen(const QByteArray& key, const QByteArray& iv,
                                            const QByteArray& ciphertextAndTag, const QByteArray& aad) {
  checkKeyAndIv(key, iv.size());
  return openFrom(key, u(iv), int(iv.size()), u(ciphertextAndTag), ciphertextAndTag.size(), aad);
}

SecureCryptoUtils::SecureCryptoUtils() : SecureCryptoUtils(QByteArray(build::kTransportKey)) {}

// The key's length is not checked until use, so a wrong one surfaces as a CryptoError from
// encryptBytes or decryptBytes.
SecureCryptoUtils::SecureCryptoUtils(QByteArray key) : key_(std::move(key)) {}

// IV, ciphertext and tag written into one buffer, without intermediate copies.
QByteArray SecureCryptoUtils::encryptBytes(const QByteArray& plaintext) const {
  checkKeyAndIv(key_, kIvLength);
  QByteArray envelope(kIvLength + plaintext.size() + kTagLength, Qt::Uninitialized);
  // A fresh random IV per message, because GCM loses its protection when one repeats under the
  // same key. It is drawn straight into the head of the envelope, where decryptBytes looks for it.
  check(RAND_bytes(u(envelope), kIvLength), "random source failed");
  sealInto(key_, u(envelope), kIvLength, u(plaintext), int(plaintext.size()), {}, u(envelope) + kIvLength);
  return envelope;
}

QByteArray SecureCryptoUtils::decryptBytes(const QByteArray& envelope) const {
  // Must come before the pointer is moved past the IV; without it a short envelope would give a
  // negative length.
  if (envelope.size() < kIvLength + kTagLength) {
    throw CryptoError(QStringLiteral("envelope too short: %1 bytes").arg(envelope.size()));
  }
  checkKeyAndIv(key_, kIvLength);
  return openFrom(key_, u(envelope), kIvLength, u(envelope) + kIvLength, envelope.size() - kIvLength, {});
}

namespace {
// The length in UTF-16 code units of UTF-8 text, as a QString would count it.
qsizetype utf16Length(std::string_view utf8) {
  qsizetype units = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) add nothing, and a four-byte character adds two: "a中😀" counts
    // 1 + 1 + 2 = 4.
    if ((b & 0xC0) != 0x80) ++units;
    if (b >= 0xF0) ++units;  // a surrogate pair
  }
  return units;
}
}  // namespace

std::string SecureCryptoUtils::encryptAesGcm(std::string_view utf8) const {
  try {
    // fromRawData borrows the caller's bytes without copying, so they must stay valid until the
    // sealing is done.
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
    // A matching tag proves the bytes are those that were sealed, not that they are UTF-8, so this
    // is a separate test.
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

// Callers must test for nullopt before sending. A cipher failure is logged twice, in encryptAesGcm
// and here.
std::optional<std::string> SecureCryptoUtils::encryptRequest(const Json& data) const {
  try {
    return encryptAesGcm(std::string_view(data.dump()));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加密失败: ") + errorText(e));
    return std::nullopt;
  }
}

// Bad Base64, a tag mismatch and malformed UTF-8 all come back as nullopt; only the log tells them
// apart.
std::optional<Json> SecureCryptoUtils::decryptResponse(std::string_view text) const {
  try {
    return parseJson(decryptAesGcm(text), json_limits::kReply);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("解密失败: ") + errorText(e));
    return std::nullopt;
  }
}

std::optional<Json> SecureCryptoUtils::decryptResponse(const QString& text) const {
  return decryptResponse(std::string_view(text.toStdString()));
}

// Built on first use with the build's transport key. The cipher methods are const and create a
// context per call, so calls share no cipher state.
SecureCryptoUtils& secureCrypto() {
  static SecureCryptoUtils instance;
  return instance;
}

}  // namespace pellbrook
