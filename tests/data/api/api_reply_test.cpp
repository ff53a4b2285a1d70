/*
 * Pins how reply bodies become JSON. The path under test runs from raw bytes through parsing, the
 * opening of an "encrypted" envelope and a further parse where the content is itself JSON text, to
 * normalize, which adds success and message and copies the keys of data to the top level. The
 * readers of sign-out state and auth codes are checked beside it. Failure takes several forms:
 * decode answers with an error object or the unopened envelope, decodeBusinessError throws, and
 * the auth code readers give a default or nothing.
 */
#include "data/api/api_reply.h"

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

Json j(const char* text) { return Json::parse(text); }

TEST(ApiReplyTest, NormalisesTheServerEnvelope) {
  struct Case {
    const char* name;
    Json input;
    Json expected;
  };
  // Success is computed from the code as a number, so 0 and 0.0 are a yes and the text "0" is a
  // no. The keys of data are copied last and win: with code 0 outside and code 9 plus success
  // "yes" inside, the result carries 9 and "yes". Without a code, or with a null msg, the reply is
  // not taken for an envelope and stays as it was.
  const Case cases[] = {
      {"data map copied after the envelope keys", j(R"({"code":0,"msg":"M","data":{"list":[1],"total":1},"other":1})"),
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":{"list":[1],"total":1},"list":[1],"total":1})")},
      {"no data", j(R"({"code":1,"msg":"M"})"), j(R"({"code":1,"msg":"M","success":false,"message":"M"})")},
      {"null data", j(R"({"code":0,"msg":"M","data":null})"), j(R"({"code":0,"msg":"M","success":true,"message":"M"})")},
      {"code 0.0", j(R"({"code":0.0,"msg":"M"})"), j(R"({"code":0.0,"msg":"M","success":true,"message":"M"})")},
      {"code as text", j(R"({"code":"0","msg":"M"})"), j(R"({"code":"0","msg":"M","success":false,"message":"M"})")},
      {"data list", j(R"({"code":0,"msg":"M","data":[1,2]})"),
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":[1,2]})")},
      {"data text", j(R"({"code":0,"msg":"M","data":"x"})"),
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":"x"})")},
      {"data key replaces an envelope key", j(R"({"code":0,"msg":"M","data":{"success":"yes","code":9}})"),
       j(R"({"code":9,"msg":"M","success":"yes","message":"M","data":{"success":"yes","code":9}})")},
      {"null msg left unchanged", j(R"({"code":0,"msg":null,"data":1})"), j(R"({"code":0,"msg":null,"data":1})")},
      {"no code left unchanged", j(R"({"msg":"M","isLogin":false})"), j(R"({"msg":"M","isLogin":false})")},
      {"list left unchanged", j(R"([{"code":0,"msg":"M"}])"), j(R"([{"code":0,"msg":"M"}])")},
      {"text left unchanged", Json("plain"), Json("plain")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the printed text is stricter than comparing values: 0 and 0.0 are equal as JSON
    // numbers but print differently, so a code that changed its number type would show.
    EXPECT_EQ(ApiReply::normalize(c.input).dump(), c.expected.dump());
  }
}

TEST(ApiReplyTest, DecodesBodies) {
  const Json sealedList = protocol::seal(j(R"({"code":0,"msg":"M","data":[1]})"));
  // The sealed value is a JSON string that holds an envelope, so decode has to read the string and
  // then parse the text inside it. The next value fails that inner parse and comes back as the
  // plain string.
  const Json sealedText = protocol::seal(Json(R"({"code":0,"msg":"M"})"));
  const Json sealedBadText = protocol::seal(Json("not json"));
  // The same envelope written with blanks, with a character escaped, and with
  // something after it: each reads as the JSON it is.
  const std::string sealedBase64 = sealedList["encrypted"].get<std::string>();
  const QByteArray spaced = QByteArray::fromStdString("\n { \"encrypted\" :\t\"" + sealedBase64 + "\"\r\n}  ");
  const QByteArray escaped = QByteArray::fromStdString(
      "{\"encrypted\":\"\\u00" + QByteArray(1, sealedBase64[0]).toHex().toStdString() + sealedBase64.substr(1) + "\"}");
  // The object is complete before the ",{}", but the body as a whole is not JSON. The case expects
  // the entire body in raw, not the content of the envelope.
  const QByteArray trailing = QByteArray::fromStdString(sealedList.dump()) + ",{}";
  struct Case {
    const char* name;
    QByteArray body;
    QString path;
    Json expected;
  };
  // Two rows look alike and end differently. A raw tab inside a string is forbidden by JSON, so
  // that body is a parse failure. A Chinese character there is legal JSON but not Base64, so that
  // envelope parses, does not open and is returned unchanged. A number under "encrypted" is
  // likewise left as ordinary JSON.
  const Case cases[] = {
      {"plain JSON", R"({"a":1})", "/v1/x", j(R"({"a":1})")},
      {"sealed envelope", QByteArray::fromStdString(sealedList.dump()), "/v1/x",
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":[1]})")},
      {"sealed envelope with blanks", spaced, "/v1/x",
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":[1]})")},
      {"sealed envelope with an escaped character", escaped, "/v1/x",
       j(R"({"code":0,"msg":"M","success":true,"message":"M","data":[1]})")},
      {"sealed envelope followed by more", trailing, "/v1/x",
       Json{{"error", "JSON parse failed"}, {"raw", trailing.toStdString()}}},
      {"envelope with a raw tab in its text", "{\"encrypted\":\"AAAA\tAAAA\"}", "/v1/x",
       Json{{"error", "JSON parse failed"}, {"raw", "{\"encrypted\":\"AAAA\tAAAA\"}"}}},
      {"envelope with text beyond ASCII", "{\"encrypted\":\"AAAA题AAAA\"}", "/v1/x",
       j("{\"encrypted\":\"AAAA题AAAA\"}")},
      {"sealed JSON text", QByteArray::fromStdString(sealedText.dump()), "/v1/auth/user",
       j(R"({"code":0,"msg":"M","success":true,"message":"M"})")},
      {"sealed text that is not JSON", QByteArray::fromStdString(sealedBadText.dump()), "/v1/x", Json("not json")},
      {"encrypted not a text", R"({"encrypted":5})", "/v1/x", j(R"({"encrypted":5})")},
      {"envelope that does not open", R"({"encrypted":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})", "/v1/x",
       j(R"({"encrypted":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})")},
      {"not JSON", "oops 错误", "/v1/x", Json{{"error", "JSON parse failed"}, {"raw", "oops 错误"}}},
      {"empty body", "", "/v1/x", Json{{"error", "JSON parse failed"}, {"raw", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApiReply::decode(c.body, c.path).dump(), c.expected.dump());
  }
  // The bytes 0xff and 0xfe never occur in UTF-8, so this body cannot be text. It comes back as a
  // binary value, not as the parse failure object. The length 4 counts these two bytes and the two
  // braces.
  const Json binary = ApiReply::decode(QByteArray("\xff\xfe{}", 4), QStringLiteral("/v1/x"));
  EXPECT_TRUE(binary.is_binary());
}

TEST(ApiReplyTest, SignedOutOnlyWhenIsLoginIsFalse) {
  EXPECT_TRUE(ApiReply::saysSignedOut(j(R"({"isLogin":false})")));
  // normalize copies the keys of data to the top level, which is where the flag is looked for. In
  // the next line the flag stands beside the envelope keys instead; normalize does not carry such
  // extra keys over, so it is gone by the time it is read.
  EXPECT_TRUE(ApiReply::saysSignedOut(ApiReply::normalize(j(R"({"code":0,"msg":"m","data":{"isLogin":false}})"))));
  EXPECT_FALSE(ApiReply::saysSignedOut(ApiReply::normalize(j(R"({"code":0,"msg":"m","isLogin":false})"))));
  // The number 0 is not the boolean false, so it does not sign anyone out.
  EXPECT_FALSE(ApiReply::saysSignedOut(j(R"({"isLogin":0})")));
  EXPECT_FALSE(ApiReply::saysSignedOut(j(R"([false])")));
}

TEST(ApiReplyTest, BusinessErrorsAndAuthCodes) {
  EXPECT_EQ(ApiReply::decodeBusinessError(QByteArray::fromStdString(protocol::seal(j(R"({"code":2,"msg":"M"})")).dump())).dump(),
            j(R"({"code":2,"msg":"M","success":false,"message":"M"})").dump());
  // Here a body that is not JSON throws, whereas decode would return an error object for it. A
  // caller has to be ready for the exception.
  EXPECT_THROW(ApiReply::decodeBusinessError("<html>"), std::exception);
  EXPECT_EQ(ApiReply::authErrorCode(R"({"code":"invalid_refresh"})"), QStringLiteral("invalid_refresh"));
  // An empty code, a numeric code, a body that is not JSON and an empty body all fall back to the
  // same default. The stated variant in the next test gives nullopt for these bodies, so a caller
  // can tell a code the server sent from the default.
  for (const QByteArray& body : {QByteArray(R"({"code":""})"), QByteArray(R"({"code":401})"), QByteArray("x"), QByteArray()}) {
    EXPECT_EQ(ApiReply::authErrorCode(body), QStringLiteral("session_revoked"));
  }
}

TEST(ApiReplyTest, OnlyANonEmptyTextCodeIsAStatedAuthErrorCode) {
  EXPECT_EQ(ApiReply::statedAuthErrorCode(R"({"code":"access_expired"})"), QStringLiteral("access_expired"));
  for (const QByteArray& body : {QByteArray(R"({"code":""})"), QByteArray(R"({"code":401})"), QByteArray("{}"),
                                 QByteArray("x"), QByteArray()}) {
    EXPECT_EQ(ApiReply::statedAuthErrorCode(body), std::nullopt) << body.toStdString();
  }
}

// 100,000 nested arrays (200 KB) once exhausted the stack of the reply step,
// at every start. Plain, sealed, or sealed as a JSON text inside the
// envelope: each is refused while it is parsed and read as a reply that is
// not JSON, which the services report as a failed request.
TEST(ApiReplyTest, ANestingBombIsReadAsAReplyThatIsNotJson) {
  const std::string bomb = std::string(100000, '[') + std::string(100000, ']');
  const QString path = QStringLiteral("/v1/chapters/list-flat");
  const Json plain = ApiReply::decode(QByteArray::fromStdString(bomb), path);
  EXPECT_EQ(plain["error"], "JSON parse failed");
  // The raw text is kept whole, all 200,000 characters of it. get_ref reads the string in place,
  // without a copy.
  EXPECT_EQ(plain["raw"].get_ref<const std::string&>().size(), bomb.size());

  const Json sealed = protocol::seal(Json::parse(std::string(200, '[') + std::string(200, ']')));
  // A compact {"encrypted":"<Base64>"} takes the reply step's short road past
  // the parser; what it opens to is still parsed within the limits.
  const std::string sealedBomb = Json{{"encrypted", secureCrypto().encryptAesGcm(std::string_view(bomb))}}.dump();
  // Guards the premise of this case: if the dump did not begin with exactly these characters, the
  // body would go through the parser and the short road would go untested.
  ASSERT_EQ(sealedBomb.rfind("{\"encrypted\":\"", 0), 0u);
  const Json opened = ApiReply::decode(QByteArray::fromStdString(sealedBomb), path);
  ASSERT_TRUE(opened.is_object());
  EXPECT_TRUE(opened.contains("encrypted"));  // kept as the envelope: not a reply
  EXPECT_FALSE(opened.contains("success"));
  // A JSON text holding the bomb, inside a sound envelope.
  const std::string textInside =
      Json{{"encrypted", secureCrypto().encryptAesGcm(std::string_view(Json(bomb).dump()))}}.dump();
  EXPECT_FALSE(ApiReply::decode(QByteArray::fromStdString(textInside), path).contains("success"));
  // Nesting within the limit still decodes.
  EXPECT_TRUE(ApiReply::decode(QByteArray::fromStdString(sealed.dump()), path).is_array());

  // The same bomb through the other entry points, each refusing in its own way: an empty result,
  // an exception and the default code.
  EXPECT_FALSE(ApiReply::parseJson(QByteArray::fromStdString(bomb)));
  EXPECT_THROW(ApiReply::decodeBusinessError(QByteArray::fromStdString(bomb)), std::exception);
  EXPECT_EQ(ApiReply::authErrorCode(QByteArray::fromStdString(bomb)), QStringLiteral("session_revoked"));
}

}  // namespace
}  // namespace pellbrook
