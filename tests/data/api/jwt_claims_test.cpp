#include "data/api/jwt_claims.h"

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"

namespace pellbrook {
namespace {

using protocol::jwtAroundPayload;

// The payload decodes with its padding left out or kept; anything that is
// not three parts of URL-safe Base64 UTF-8 JSON is none.
TEST(JwtClaimsTest, ThePayloadDecodesWhateverItsPadding) {
  struct Case {
    const char* name;
    QString token;
    const char* payload;  // the JSON, or null for none
  };
  const Case cases[] = {
      {"no padding needed", jwtAroundPayload(R"({"sub":"u12","sid":"s1"})"), R"({"sub":"u12","sid":"s1"})"},
      {"one = left out", jwtAroundPayload(R"({"sub":"u1","sid":"s1"})"), R"({"sub":"u1","sid":"s1"})"},
      {"two = left out", jwtAroundPayload(R"({"sub":"u123","sid":"s1"})"), R"({"sub":"u123","sid":"s1"})"},
      {"padding kept", jwtAroundPayload(R"({"sub":"u1","sid":"s1"})", true), R"({"sub":"u1","sid":"s1"})"},
      {"URL-safe letters", jwtAroundPayload(R"({"n":"??>>"})"), R"({"n":"??>>"})"},
      {"Chinese", jwtAroundPayload(R"({"name":"小青"})"), R"({"name":"小青"})"},
      {"an array", jwtAroundPayload("[1,2]"), "[1,2]"},
      {"two parts", QStringLiteral("h.e30"), nullptr},
      {"four parts", QStringLiteral("h.e30.s.x"), nullptr},
      {"not Base64", QStringLiteral("h.%%%.s"), nullptr},
      {"a length no Base64 has", QStringLiteral("h.e30ab.s"), nullptr},
      {"not UTF-8", jwtAroundPayload("\"\xff\""), nullptr},
      {"not JSON", jwtAroundPayload("nope"), nullptr},
  };
  EXPECT_EQ(cases[1].token.section(QLatin1Char('.'), 1, 1).size() % 4, 3);
  EXPECT_EQ(cases[2].token.section(QLatin1Char('.'), 1, 1).size() % 4, 2);
  EXPECT_TRUE(cases[4].token.contains(QLatin1Char('_')) || cases[4].token.contains(QLatin1Char('-')));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload = jwtPayload(c.token);
    EXPECT_EQ(payload.has_value(), c.payload != nullptr);
    if (payload && c.payload) {
      EXPECT_EQ(*payload, Json::parse(c.payload));
    }
  }
}

}  // namespace
}  // namespace pellbrook
