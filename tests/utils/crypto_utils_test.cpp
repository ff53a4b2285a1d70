#include "utils/crypto_utils.h"

#include <gtest/gtest.h>

#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

// Made with the openssl command line under the default content key:
//   printf '解析：本题考查 AES 加密。' | openssl enc -aes-128-ecb -K $(printf 9B2E61AD47C05F83 | xxd -p) -base64 -A
const char* kEnciphered = "EnqaOGegpapN7hvVLvlcv/zPGTT+uS0/oeoJdy6FXiuuSwK/l503vbyOsZfsgDFC";

TEST(CryptoUtilsTest, DecryptParseDeciphersTheOpensslVector) {
  EXPECT_EQ(CryptoUtils::decryptParse(QString::fromLatin1(kEnciphered)),
            QStringLiteral("解析：本题考查 AES 加密。"));
}

TEST(CryptoUtilsTest, DecryptParsePassesThroughWhatItCannotDecipher) {
  QByteArray badPadding = QByteArray::fromBase64(kEnciphered);
  badPadding[badPadding.size() - 1] = char(badPadding[badPadding.size() - 1] ^ 0x5a);
  const QString cases[] = {
      QStringLiteral("本题选 B，因为栈是后进先出的。"),  // plain analysis
      QStringLiteral("abcd"),                            // Base64, but 3 bytes
      QStringLiteral("QUJDREVGR0hJSktMTU5PUA=="),        // one block of plain text: bad padding
      QString::fromLatin1(badPadding.toBase64()),
      QString::fromLatin1(QByteArray(kEnciphered).chopped(4)),  // a truncated block
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(CryptoUtils::decryptParse(text), text);
  }
  EXPECT_EQ(CryptoUtils::decryptParse(QString()), QString());
}

TEST(CryptoUtilsTest, EcbRejectsWrongKeyAndLengths) {
  const QByteArray cipher = QByteArray::fromBase64(kEnciphered);
  EXPECT_THROW(CryptoUtils::aes128EcbDecrypt(QByteArray(15, 'k'), cipher), CryptoError);
  EXPECT_THROW(CryptoUtils::aes128EcbDecrypt(QByteArray("9B2E61AD47C05F83"), cipher.left(17)), CryptoError);
  EXPECT_THROW(CryptoUtils::aes128EcbDecrypt(QByteArray("9B2E61AD47C05F83"), QByteArray()), CryptoError);
}

}  // namespace
}  // namespace pellbrook
