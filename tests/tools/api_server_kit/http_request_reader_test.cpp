/*
 * Feeds byte strings straight to readHttpRequest, with no socket, and checks which of three
 * outcomes it reports: a complete request, one that needs more bytes, or a refusal with its HTTP
 * status. Complete requests are also checked for how the target, headers and body were taken
 * apart, sealed bodies included. The tests share kLimit, which gives one path a tiny body limit so
 * that the limit can be crossed with a few bytes.
 */
#include "api_server_kit/http_request_reader.h"

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"
#include "support/raw_http.h"
#include "utils/secure_crypto.h"

namespace pellbrook::apiserver {
namespace {

using State = HttpReadResult::State;

// The path compared here has already lost the "/qlv4" prefix that post() puts in front. All other
// paths get 1 MiB, which the nested bodies below must stay under, or they would be refused with
// 413 before their depth matters.
const BodyLimit kLimit = [](const ServerRequest& head) -> qsizetype {
  return head.path == QLatin1String("/v1/small") ? 16 : 1024 * 1024;
};

QByteArray post(const QByteArray& path, const QByteArray& body) { return test::rawPost("/qlv4" + path, body); }

TEST(HttpRequestReaderTest, ReadsAWholeRequestAndNothingBeyondIt) {
  const QByteArray first = post("/v1/items/a%2Fb?x=1", R"({"k":[1,2]})");
  const HttpReadResult read = readHttpRequest(first + "GET /next", kLimit);
  ASSERT_EQ(read.state, State::Complete);
  // The start of the following request is left over, so a caller can drop the consumed bytes and
  // read on from there.
  EXPECT_EQ(read.consumed, first.size());
  EXPECT_EQ(read.request.method, QStringLiteral("POST"));
  EXPECT_EQ(read.request.path, QStringLiteral("/v1/items/a%2Fb"));
  // The target is split at slashes first and decoded afterwards: "a%2Fb" stays one segment and
  // becomes "a/b", while path keeps the escaped form.
  EXPECT_EQ(read.request.segments, QStringList({"v1", "items", "a/b"}));
  EXPECT_EQ(read.request.query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
  EXPECT_EQ(read.request.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
  EXPECT_EQ(read.request.body, Json({{"k", {1, 2}}}));
  EXPECT_FALSE(read.request.encrypted);
}

TEST(HttpRequestReaderTest, OpensSealedBodiesAndKeepsOtherBytesRaw) {
  const Json sealed = protocol::seal(Json{{"answer", "B"}});
  const HttpReadResult opened = readHttpRequest(post("/v1/x", QByteArray::fromStdString(sealed.dump())), kLimit);
  ASSERT_EQ(opened.state, State::Complete);
  EXPECT_TRUE(opened.request.encrypted);
  EXPECT_EQ(opened.request.body, Json({{"answer", "B"}}));

  // A body that is not JSON is no error: body stays null and the bytes are kept in rawBody.
  const HttpReadResult form = readHttpRequest(post("/v1/x", "--boundary\r\nnot json"), kLimit);
  ASSERT_EQ(form.state, State::Complete);
  EXPECT_TRUE(form.request.body.is_null());
  EXPECT_EQ(form.request.rawBody, QByteArray("--boundary\r\nnot json"));
}

TEST(HttpRequestReaderTest, RefusesWhatNoRouteShouldSee) {
  struct Case {
    const char* what;
    QByteArray bytes;
    State state;
    int status;
  };
  // The nesting shows only after decryption, so the depth check has to cover the opened text as
  // well as the body that arrived.
  const QByteArray sealedBomb =
      QByteArray::fromStdString(Json{{"encrypted", secureCrypto().encryptAesGcm(std::string_view(test::nestingBomb().toStdString()))}}.dump());
  // Incomplete means that more bytes could still help: the second row holds 5 of the 7 body bytes
  // its length announces. The endless head has no blank line after more than 70 KiB and is refused
  // instead of being waited for.
  const std::vector<Case> cases = {
      {"a head still arriving", "POST /qlv4/v1/x HTTP/1.1\r\nContent-Le", State::Incomplete, 0},
      {"a body still arriving", post("/v1/x", "[1,2,3]").chopped(2), State::Incomplete, 0},
      {"a head that never ends", "GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a'), State::Refused, 413},
      {"no target", "GARBAGE\r\n\r\n", State::Refused, 400},
      {"a length that is no number", "POST /qlv4/v1/x HTTP/1.1\r\nContent-Length: 1x\r\n\r\n1", State::Refused, 400},
      {"a negative length", "POST /qlv4/v1/x HTTP/1.1\r\nContent-Length: -5\r\n\r\n", State::Refused, 400},
      // Refused on the head alone, before any of the body is kept.
      {"a body beyond the route's limit", "POST /qlv4/v1/small HTTP/1.1\r\nContent-Length: 17\r\n\r\n", State::Refused,
       413},
      {"a body beyond the default limit", "POST /qlv4/v1/x HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n",
       State::Refused, 413},
      {"100,000 nested arrays", post("/v1/x", test::nestingBomb()), State::Refused, 400},
      {"100,000 nested arrays, sealed", post("/v1/x", sealedBomb), State::Refused, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpReadResult read = readHttpRequest(c.bytes, kLimit);
    EXPECT_EQ(read.state, c.state);
    // The status counts only for refusals; the 0 in the Incomplete rows is never compared.
    if (c.state == State::Refused) { EXPECT_EQ(read.refusal.status, c.status); }
  }
  EXPECT_EQ(readHttpRequest(post("/v1/small", "[1,2,3,4,5,6,7]"), kLimit).state, State::Complete);  // 15 bytes
}

}  // namespace
}  // namespace pellbrook::apiserver
