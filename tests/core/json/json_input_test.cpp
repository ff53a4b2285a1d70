/*
 * Checks that parseJson accepts text only within a size and a nesting limit, and reports each
 * refusal with its reason. Small builders make the nested input, and refusal() turns the thrown
 * error into a value to compare. Accepted text is dumped again to show that nothing was lost.
 */
#include "core/json/json_input.h"

#include <gtest/gtest.h>

#include <string>

namespace pellbrook {
namespace {

// nestedArrays(2, "7") gives [[7]], without spaces, so that the dump of the parsed value equals
// the input.
std::string nestedArrays(int depth, const std::string& inner = {}) {
  return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

std::string nestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"k":)";
  text += "1";
  text += std::string(std::size_t(depth), '}');
  return text;
}

JsonInputError::Reason refusal(const std::string& text, const JsonLimits& limits) {
  try {
    parseJson(text, limits);
  } catch (const JsonInputError& e) {
    return e.reason();
  }
  // Accepted input is recorded as a failure here, so the Syntax returned below cannot make a test
  // pass by chance. The text is cut to keep the message short.
  ADD_FAILURE() << "accepted: " << text.substr(0, 60);
  return JsonInputError::Reason::Syntax;
}

// The size limit is 1,048,576 bytes; the depth tests need their texts to stay below it, or the
// reason would differ.
const JsonLimits kLimits{1u << 20, json_limits::kMaxDepth};

TEST(JsonInputTest, AcceptsNestingUpToTheLimitAndRefusesOneLevelMore) {
  const int limit = json_limits::kMaxDepth;
  EXPECT_EQ(parseJson(nestedArrays(limit, "7"), kLimits).dump(), nestedArrays(limit, "7"));
  EXPECT_EQ(refusal(nestedArrays(limit + 1), kLimits), JsonInputError::Reason::TooDeep);
  EXPECT_EQ(parseJson(nestedObjects(limit), kLimits).dump(), nestedObjects(limit));
  EXPECT_EQ(refusal(nestedObjects(limit + 1), kLimits), JsonInputError::Reason::TooDeep);
  // Arrays and objects count alike.
  EXPECT_EQ(refusal("[" + nestedObjects(limit) + "]", kLimits), JsonInputError::Reason::TooDeep);
}

TEST(JsonInputTest, RefusesTheHundredThousandLevelBombWithoutExhaustingTheStack) {
  const JsonLimits reply = json_limits::kReply;
  EXPECT_EQ(refusal(nestedArrays(100000), reply), JsonInputError::Reason::TooDeep);
  // Each level adds five characters in front and one behind, so this text has 600,001 bytes with
  // its inner 1.
  EXPECT_EQ(refusal(nestedObjects(100000), reply), JsonInputError::Reason::TooDeep);
  // Unbalanced: only openings, as a cut-off body would be.
  EXPECT_EQ(refusal(std::string(100000, '['), reply), JsonInputError::Reason::TooDeep);
  EXPECT_FALSE(tryParseJson(nestedArrays(100000), reply).has_value());
}

TEST(JsonInputTest, BracketsInsideTextsDoNotCount) {
  // The escaped quote must not end the text, or the 1000 braces after it would count as nesting.
  // The parsed length is 1000 + 1 + 1000 = 2001.
  const std::string deepText = "\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"";
  EXPECT_EQ(parseJson("[" + deepText + "]", kLimits)[0].get<std::string>().size(), 2001u);
}

TEST(JsonInputTest, RefusesTextsBeyondTheSizeLimitBeforeParsing) {
  const JsonLimits small{10, json_limits::kMaxDepth};
  EXPECT_EQ(parseJson("[1,2,3,4]", small), Json({1, 2, 3, 4}));  // 9 bytes
  EXPECT_EQ(parseJson(" [1,2,3,4]", small), Json({1, 2, 3, 4}));  // 10 bytes
  // Leading spaces count towards the size: the same list has 9 bytes, and two spaces make it 11,
  // over the limit of 10.
  EXPECT_EQ(refusal("  [1,2,3,4]", small), JsonInputError::Reason::TooLarge);
}

TEST(JsonInputTest, SyntaxErrorsAreRefusedAsSuch) {
  for (const std::string text : {"", "{", "[1,]", "{\"a\":1} x", "\"\xff\"", "nul", "[1] [2]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(refusal(text, kLimits), JsonInputError::Reason::Syntax);
  }
}

TEST(JsonInputTest, KeepsKeyOrderAndNumberKinds) {
  const Json value = parseJson(R"({"z":1,"a":3.0,"m":-2,"u":18446744073709551615})", kLimits);
  EXPECT_EQ(value.dump(), R"({"z":1,"a":3.0,"m":-2,"u":18446744073709551615})");
  EXPECT_TRUE(value["a"].is_number_float());
  EXPECT_TRUE(value["u"].is_number_unsigned());
}

}  // namespace
}  // namespace pellbrook
