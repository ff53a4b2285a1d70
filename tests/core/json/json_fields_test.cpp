/*
 * Checks the readers that take fields out of a JSON map, all against one shared constant map. The
 * lenient readers convert what they can and answer none for the rest, while the strict ones throw
 * JsonFieldError on a wrong kind. Both families treat a missing key and a null alike, as no value.
 */
#include "core/json/json_fields.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// "big" is 2^64 - 1, which fits an unsigned 64-bit number but not a qint64, so it separates the
// integer readers from the others.
const Json kMap = Json::parse(R"({
  "text": "甲", "blank": "", "whole": 12, "big": 18446744073709551615, "fraction": -3.75,
  "numeric": " 42 ", "bad": "4x", "yes": true, "no": false, "shout": "TRUE", "zero": 0, "none": null,
  "list": [1], "object": {"a": 1}
})");

TEST(JsonFieldsTest, AbsentMeansMissingOrNull) {
  EXPECT_EQ(presentField(kMap, "missing"), nullptr);
  EXPECT_EQ(presentField(kMap, "none"), nullptr);
  EXPECT_EQ(presentField(Json::array({1}), "text"), nullptr);
  ASSERT_NE(presentField(kMap, "blank"), nullptr);
  // The first key that is present wins: "missing" and "none" are passed over, "whole" is taken and
  // "text" is not reached.
  EXPECT_EQ(*presentField(kMap, {"missing", "none", "whole", "text"}), Json(12));
}

TEST(JsonFieldsTest, LenientReadersTakeWhateverCameAndNeverThrow) {
  struct Case {
    const char* key;
    std::optional<QString> text;
    std::optional<qint64> integer;
    std::optional<double> real;
    std::optional<bool> flag;
  };
  // Integers drop the fraction towards zero, so -3.75 gives -3 and not -4. "big" gives no integer
  // instead of a wrapped one, but still a real. Numeric text is trimmed and read as a number, yet
  // it is no flag.
  const Case cases[] = {
      {"text", QStringLiteral("甲"), std::nullopt, std::nullopt, std::nullopt},
      {"blank", QString(), std::nullopt, std::nullopt, std::nullopt},
      {"whole", QStringLiteral("12"), 12, 12.0, true},
      {"zero", QStringLiteral("0"), 0, 0.0, false},
      {"big", QStringLiteral("18446744073709551615"), std::nullopt, 18446744073709551615.0, true},
      {"fraction", QStringLiteral("-3.75"), -3, -3.75, true},
      {"numeric", QStringLiteral(" 42 "), 42, 42.0, std::nullopt},
      {"bad", QStringLiteral("4x"), std::nullopt, std::nullopt, std::nullopt},
      {"yes", QStringLiteral("true"), std::nullopt, std::nullopt, true},
      {"no", QStringLiteral("false"), std::nullopt, std::nullopt, false},
      {"shout", QStringLiteral("TRUE"), std::nullopt, std::nullopt, true},
      {"list", QStringLiteral("[1]"), std::nullopt, std::nullopt, std::nullopt},
      {"object", QStringLiteral(R"({"a":1})"), std::nullopt, std::nullopt, std::nullopt},
      {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(lenientText(kMap, c.key), c.text);
    // The key is tested first because operator[] on a const Json must not be given a missing key.
    // The chosen value is a temporary that this reference keeps alive.
    const Json& value = kMap.contains(c.key) ? kMap[c.key] : Json();
    EXPECT_EQ(lenientInteger(value), c.integer);
    EXPECT_EQ(lenientReal(value), c.real);
    EXPECT_EQ(lenientBool(value), c.flag);
  }
  EXPECT_EQ(lenientBool(Json(2)), true);
  EXPECT_EQ(lenientBool(Json("TRUE")), true);
  EXPECT_EQ(lenientBool(Json(" true")), std::nullopt) << "flags are not trimmed";
  EXPECT_EQ(textForm(Json()), QString());
  EXPECT_TRUE(isTrue(kMap, "yes"));
  // isTrue wants the bool itself: "whole" fails here although lenientBool reads 12 as true.
  for (const char* key : {"no", "text", "whole", "none", "missing"}) EXPECT_FALSE(isTrue(kMap, key)) << key;
}

TEST(JsonFieldsTest, StrictReadersAcceptOnlyTheirKind) {
  EXPECT_EQ(strictText(kMap, "text"), QStringLiteral("甲"));
  EXPECT_EQ(strictInteger(kMap, "whole"), 12);
  // A whole number is accepted as a real, but a fraction is not accepted as an integer.
  EXPECT_EQ(strictReal(kMap, "whole"), 12.0);
  EXPECT_EQ(strictReal(kMap, "fraction"), -3.75);
  EXPECT_EQ(strictBool(kMap, "no"), false);
  for (const char* key : {"none", "missing"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(strictText(kMap, key), std::nullopt);
    EXPECT_EQ(strictInteger(kMap, key), std::nullopt);
    EXPECT_EQ(strictReal(kMap, key), std::nullopt);
    EXPECT_EQ(strictBool(kMap, key), std::nullopt);
  }
  EXPECT_THROW(strictText(kMap, "whole"), JsonFieldError);
  EXPECT_THROW(strictInteger(kMap, "fraction"), JsonFieldError);
  EXPECT_THROW(strictInteger(kMap, "numeric"), JsonFieldError);
  // A whole number outside the qint64 range throws, where lenientInteger gives none.
  EXPECT_THROW(strictInteger(kMap, "big"), JsonFieldError);
  EXPECT_THROW(strictReal(kMap, "numeric"), JsonFieldError);
  EXPECT_THROW(strictBool(kMap, "text"), JsonFieldError);
}

}  // namespace
}  // namespace pellbrook
