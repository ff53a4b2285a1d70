/*
 * Checks AES-256-GCM against published answers and then the envelope built on it, which is the
 * Base64 form of a 12-byte IV, the ciphertext and a 16-byte tag. The static seal and open calls
 * take their key as an argument, while secureCrypto() works under the build's transport key, so
 * the tests can build an envelope by hand and pass it to the higher calls. Failures come in two
 * styles: the byte and text calls throw, whereas encryptRequest and decryptResponse give an empty
 * optional.
 */
#include "utils/secure_crypto.h"

#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "core/json/json.h"

namespace pellbrook {
namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// The published AES-256 test vectors of GCM (McGrew & Viega,
// "The Galois/Counter Mode of Operation", test cases 13 to 16).
struct GcmVector {
  const char* name;
  // Hex text from here on, two digits to a byte: 64 digits of key, 24 of IV, 32 of tag.
  const char* key;
  const char* iv;
  const char* plaintext;
  const char* aad;
  const char* ciphertext;
  const char* tag;
};

const char* kKey15 = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
const char* kPlain15 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
const char* kCipher15 =
    "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
    "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad";

// Case 16 reuses the key, the IV and the first 60 bytes of case 15, so its ciphertext is a prefix
// of that one, and the additional data shows in the tag alone. Its 60 bytes also cover a last
// block that is not full.
const GcmVector kVectors[] = {
    {"case13", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"case14", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "",
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"case15", kKey15, "cafebabefacedbaddecaf888", kPlain15, "", kCipher15,
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"case16", kKey15, "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(SecureCryptoTest, GcmKnownAnswers) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.name);
    const QByteArray sealed =
        SecureCryptoUtils::aes256GcmSeal(hex(v.key), hex(v.iv), hex(v.plaintext), hex(v.aad));
    // The tag follows the ciphertext directly, and aes256GcmOpen expects the same joined form.
    EXPECT_EQ(sealed.toHex(), QByteArray(v.ciphertext) + QByteArray(v.tag));
    EXPECT_EQ(SecureCryptoUtils::aes256GcmOpen(hex(v.key), hex(v.iv), sealed, hex(v.aad)),
              hex(v.plaintext));
  }
}

TEST(SecureCryptoTest, GcmOpenRejectsAlteredInput) {
  // Picked by position: case 15 has no additional data, so the calls below can leave that argument
  // out. Reordering the table would change the vector used here.
  const auto& v = kVectors[2];
  const QByteArray sealed = hex(v.ciphertext) + hex(v.tag);
  for (int index : {0, int(sealed.size()) - 1}) {  // a ciphertext byte, a tag byte
    QByteArray altered = sealed;
    altered[index] = char(altered[index] ^ 0x01);
    EXPECT_THROW(SecureCryptoUtils::aes256GcmOpen(hex(v.key), hex(v.iv), altered), CryptoError);
  }
  // 15 bytes cannot hold the 16-byte tag.
  EXPECT_THROW(SecureCryptoUtils::aes256GcmOpen(hex(v.key), hex(v.iv), sealed.left(15)), CryptoError);
  // A 16-byte key is valid for AES-128, but this call has to insist on 32 bytes.
  EXPECT_THROW(SecureCryptoUtils::aes256GcmOpen(hex(v.key).left(16), hex(v.iv), sealed), CryptoError);
}

TEST(SecureCryptoTest, EnvelopeRoundTripUsesAFreshIvEachTime) {
  const Json body = {{"Phone", "13800000000"}, {"题目", "软件设计师"}, {"n", 3.0}};
  const auto a = secureCrypto().encryptRequest(body);
  const auto b = secureCrypto().encryptRequest(body);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // The first 12 bytes are the IV. GCM loses its protection when an IV repeats under one key, so
  // the IVs are compared by themselves and not just the whole envelopes.
  EXPECT_NE(QByteArray::fromBase64(QByteArray::fromStdString(*a)).left(12),
            QByteArray::fromBase64(QByteArray::fromStdString(*b)).left(12));
  EXPECT_EQ(secureCrypto().decryptResponse(std::string_view(*a)), body);
  EXPECT_EQ(secureCrypto().decryptResponse(QString::fromStdString(*b)), body);
  EXPECT_EQ(secureCrypto().decryptResponse(std::string_view(*a))->dump(), body.dump());  // key order kept
}

TEST(SecureCryptoTest, EmptyMapMakesAThirtyByteEnvelope) {
  const auto envelope = secureCrypto().encryptRequest(Json::object());
  ASSERT_TRUE(envelope);
  // 12 bytes of IV, 2 of "{}" and 16 of tag make 30, which Base64 turns into 40 characters without
  // padding.
  EXPECT_EQ(envelope->size(), 40u);
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(*envelope)).size(), 30);
}

TEST(SecureCryptoTest, EnvelopeUsesTheBuildKey) {
  // The other key has the right length, so this envelope is well formed and fails on
  // authentication alone.
  const SecureCryptoUtils other(QByteArray(32, 'x'));
  const auto envelope = other.encryptRequest(Json{{"a", 1}});
  ASSERT_TRUE(envelope);
  EXPECT_FALSE(secureCrypto().decryptResponse(std::string_view(*envelope)));
  const QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(*secureCrypto().encryptRequest(Json{{"a", 1}})));
  // Opening by hand proves the layout, IV first and then ciphertext with tag, and that the
  // plaintext is compact JSON without blanks.
  EXPECT_EQ(SecureCryptoUtils::aes256GcmOpen(QByteArray(build::kTransportKey), raw.left(12), raw.mid(12)),
            QByteArray(R"({"a":1})"));
}

TEST(SecureCryptoTest, DecryptResponseGivesNoneOnBadInput) {
  const std::string good = *secureCrypto().encryptRequest(Json{{"k", "v"}});
  QByteArray tampered = QByteArray::fromBase64(QByteArray::fromStdString(good));
  // The last byte belongs to the tag, so the ciphertext is intact and the authentication check
  // alone can refuse it.
  tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 0x80);
  // These 12 bytes serve as the IV. They are also put in front of the sealed bytes, because
  // opening needs the same IV.
  const QByteArray notJson = SecureCryptoUtils::randomBytes(12);
  const QString notJsonEnvelope = QString::fromLatin1(
      (notJson + SecureCryptoUtils::aes256GcmSeal(QByteArray(build::kTransportKey), notJson, "not json"))
          .toBase64());
  // The smallest possible envelope holds 28 bytes, IV and tag around an empty text; 27 bytes fall
  // one short of it.
  const QString cases[] = {
      QString::fromLatin1(SecureCryptoUtils::randomBytes(12).toBase64()),  // 12 bytes: IV only
      QString::fromLatin1(SecureCryptoUtils::randomBytes(8).toBase64()),   // shorter than an IV
      QString::fromLatin1(SecureCryptoUtils::randomBytes(27).toBase64()),  // IV + short tag
      QString::fromLatin1(tampered.toBase64()),
      QStringLiteral("不是Base64"),
      QStringLiteral("@@@@"),
      QString(),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(secureCrypto().decryptResponse(text));
    EXPECT_THROW(secureCrypto().decryptAesGcm(text), std::exception);
  }
  // This envelope is genuine, so the text call returns its content, and decryptResponse fails
  // later, at parsing.
  EXPECT_EQ(secureCrypto().decryptAesGcm(notJsonEnvelope), QStringLiteral("not json"));
  EXPECT_FALSE(secureCrypto().decryptResponse(notJsonEnvelope));
}

TEST(SecureCryptoTest, DecryptResponseGivesAnyJsonValue) {
  for (const Json& value : {Json("text"), Json(42), Json(nullptr), Json::array({1, "a"}), Json(true)}) {
    const auto envelope = secureCrypto().encryptRequest(value);
    ASSERT_TRUE(envelope);
    // For JSON null the optional must hold a value that is null; an empty optional, the sign of
    // failure, would compare unequal.
    EXPECT_EQ(secureCrypto().decryptResponse(std::string_view(*envelope)), value);
  }
}

TEST(SecureCryptoTest, UnencodableValueGivesNone) {
  // Neither byte can occur in UTF-8, so the string has no JSON text. It is tried both at the top
  // level and nested in an object.
  const Json badUtf8 = std::string("\xff\xfe", 2);
  EXPECT_FALSE(secureCrypto().encryptRequest(badUtf8));
  EXPECT_FALSE(secureCrypto().encryptRequest(Json{{"k", badUtf8}}));
}

TEST(SecureCryptoTest, TextFormsMatchTheByteForms) {
  // The last character takes a surrogate pair in UTF-16 and four bytes in UTF-8.
  const QString text = QStringLiteral("青岚 ✓ 𝄞");
  const QString envelope = secureCrypto().encryptAesGcm(text);
  EXPECT_EQ(secureCrypto().decryptAesGcm(envelope), text);
  // The temporary string lives until the end of the full expression, so the view stays valid
  // during the call.
  EXPECT_EQ(secureCrypto().decryptAesGcm(std::string_view(envelope.toStdString())), text.toStdString());
}

TEST(SecureCryptoTest, MalformedUtf8PlaintextIsAnError) {
  const QByteArray iv = SecureCryptoUtils::randomBytes(12);
  const QByteArray sealed = SecureCryptoUtils::aes256GcmSeal(QByteArray(build::kTransportKey), iv, "\xc3\x28");
  // The byte c3 announces a second byte that 28 cannot be. The seal itself is valid, so the error
  // has to come from the text check after decryption.
  EXPECT_THROW(secureCrypto().decryptAesGcm(QString::fromLatin1((iv + sealed).toBase64())), CryptoError);
}

}  // namespace
}  // namespace pellbrook
