/*
 * Checks how numbered sub-questions are parsed from JSON text, put in order by the number in their
 * label, and matched again with saved answers. Label parsing comes first because the rest builds
 * on it: the extracted number decides the sort order, and its formatted form links a saved answer
 * to its sub-question. Lists are compared whole and JSON as exact text, so key order and null
 * fields are part of what is checked.
 */
#include <gtest/gtest.h>

#include "data/models/sub_question.h"

#include "core/json/json.h"

namespace pellbrook {
namespace {

// The order of the items is kept, so an item's place in this list is the originalIndex it should
// get when parsed.
QString subQuestions(std::initializer_list<std::pair<const char*, const char*>> items) {
  Json list = Json::array();
  for (const auto& [key, content] : items) list.push_back(Json{{"key", key}, {"content", content}});
  return toQString(list.dump());
}

QStringList keysOf(const std::vector<SubQuestion>& subs) {
  QStringList keys;
  for (const auto& s : subs) keys << s.key;
  return keys;
}

TEST(SubQuestionTest, OrderLabelsAreReadFormattedAndCompared) {
  struct Case {
    const char* text;
    std::optional<OrderParts> parts;
  };
  // The label may stand anywhere in the text, with a colon or a space of either width before the
  // number. A dotted number gives one part per level: 10.1.2 becomes {10, 1, 2}.
  const std::vector<Case> cases = {
      {"问题1：说明", OrderParts{1}},
      {"前文 问题 2.3 后文", OrderParts{2, 3}},
      {"问题：4", OrderParts{4}},
      {"问题:10.1.2", OrderParts{10, 1, 2}},
      {"【问题　5】全角空格", OrderParts{5}},
      {"没有标签", std::nullopt},
      {"问题99999999999999", std::nullopt},  // too many digits
  };
  for (const auto& c : cases) EXPECT_EQ(extractQuestionOrderParts(QString::fromUtf8(c.text)), c.parts) << c.text;

  EXPECT_EQ(formatQuestionOrderParts(OrderParts{2, 3}), QStringLiteral("2.3"));
  EXPECT_EQ(formatQuestionOrderParts(OrderParts{}), std::nullopt);
  EXPECT_EQ(formatQuestionOrderParts(std::nullopt), std::nullopt);

  // Parts compare as numbers; as text, "10" would come before "2".
  EXPECT_LT(compareQuestionOrderParts(OrderParts{2}, OrderParts{10}), 0);
  EXPECT_LT(compareQuestionOrderParts(OrderParts{1}, OrderParts{1, 1}), 0);
  EXPECT_EQ(compareQuestionOrderParts(OrderParts{3, 1}, OrderParts{3, 1}), 0);
  // A missing label sorts after a numbered one, and two missing labels are equal, which leaves
  // their order to the stored position.
  EXPECT_GT(compareQuestionOrderParts(std::nullopt, OrderParts{1}), 0);
  EXPECT_LT(compareQuestionOrderParts(OrderParts{1}, std::nullopt), 0);
  EXPECT_EQ(compareQuestionOrderParts(std::nullopt, std::nullopt), 0);
}

TEST(SubQuestionTest, ParsingOrdersByLabelThenStoredPosition) {
  const auto subs = parseSubQuestions(subQuestions(
      {{"a", "问题2 甲"}, {"b", "问题10 乙"}, {"c", "问题1 丙"}, {"d", "无标签"}, {"问题3", "标签在键里"}}));
  // The numbers 1, 2, 3 and 10 give c, a, 问题3 and b, and d goes last for want of a number. The
  // fifth item has its label in the key, not in the content.
  EXPECT_EQ(keysOf(subs), (QStringList{"c", "a", "问题3", "b", "d"}));
  EXPECT_EQ(subs[2].orderParts, OrderParts{3});
  // originalIndex is the place in the stored array, so d keeps 3 although sorting moved it to 4.
  EXPECT_EQ(subs[4].originalIndex, 3);
  EXPECT_EQ(subs[0].toJson().dump(), R"({"key":"c","content":"问题1 丙","originalIndex":2,"orderParts":[1]})");
  EXPECT_EQ(subs[4].toJson().dump(), R"({"key":"d","content":"无标签","originalIndex":3,"orderParts":null})");

  for (const char* broken : {"", "not json", R"({"key":"a"})", R"([1])", R"([{"key":1,"content":"x"}])"}) {
    EXPECT_TRUE(parseSubQuestions(QString::fromUtf8(broken)).empty()) << broken;
  }
  EXPECT_TRUE(parseSubQuestions(std::nullopt).empty());
  EXPECT_EQ(parseSubQuestions(QStringLiteral(R"([{"content":null}])")).size(), 1u);
}

TEST(SubQuestionTest, AnswersRoundTripWithFixedKeyOrderAndStrictTypes) {
  const SubQuestionAnswer a{1, 2, QStringLiteral("1.2"), QStringLiteral("答"), true};
  EXPECT_EQ(a.toJson().dump(), R"({"index":1,"originalIndex":2,"orderLabel":"1.2","answer":"答","isCorrect":true})");
  EXPECT_EQ(SubQuestionAnswer::fromJson(a.toJson()), a);
  EXPECT_EQ(SubQuestionAnswer{}.toJson().dump(),
            R"({"index":0,"originalIndex":null,"orderLabel":null,"answer":"","isCorrect":null})");
  EXPECT_EQ(SubQuestionAnswer::fromJson(Json::object()), SubQuestionAnswer{});
  // Missing fields take their defaults, but a field of the wrong type is refused without
  // conversion: the text "1" is no index and the number 1 is no mark.
  for (const char* bad : {R"({"index":"1"})", R"({"originalIndex":1.5})", R"({"orderLabel":3})",
                          R"({"answer":false})", R"({"isCorrect":1})", R"([])"}) {
    EXPECT_THROW(SubQuestionAnswer::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
  }
  const auto marked = a.copyWith({.answer = QStringLiteral("新"), .isCorrect = false});
  EXPECT_EQ(marked.answer, QStringLiteral("新"));
  EXPECT_EQ(marked.isCorrect, false);
  EXPECT_EQ(marked.copyWith({}).isCorrect, false);  // a mark cannot be cleared
  EXPECT_EQ(decodeSubQuestionAnswers(encodeSubQuestionAnswers({a, marked})), (QList<SubQuestionAnswer>{a, marked}));
}

TEST(SubQuestionTest, SavedAnswersFollowTheirSubQuestions) {
  // Stored sub-questions swapped since the answers were saved.
  const auto swapped = parseSubQuestions(subQuestions({{"b", "问题2"}, {"a", "问题1"}, {"c", "无标签"}}));
  // Saved when 问题1 stood at 0 and 问题2 at 1, the reverse of the swapped list. Matching by
  // originalIndex would give each answer to the wrong sub-question, so the label has to win.
  const QList<SubQuestionAnswer> byLabel = {{0, 0, QStringLiteral("1"), QStringLiteral("一"), true},
                                            {1, 1, QStringLiteral("2"), QStringLiteral("二"), std::nullopt}};
  auto normalized = normalizeSubQuestionAnswers(swapped, byLabel);
  ASSERT_EQ(normalized.size(), 2);  // the unlabelled third has no saved answer
  // The index is the place in the sorted list, 0, while originalIndex is refreshed to the present
  // stored place, 1.
  EXPECT_EQ(normalized[0], (SubQuestionAnswer{0, 1, QStringLiteral("1"), QStringLiteral("一"), true}));
  EXPECT_EQ(normalized[1], (SubQuestionAnswer{1, 0, QStringLiteral("2"), QStringLiteral("二"), std::nullopt}));

  const auto plain = parseSubQuestions(subQuestions({{"x", "甲"}, {"y", "乙"}, {"z", "丙"}}));
  // With neither label nor originalIndex, answers are matched by place, and the result gets its
  // originalIndex filled in.
  const QList<SubQuestionAnswer> byPlace = {{0, std::nullopt, std::nullopt, QStringLiteral("p0"), std::nullopt},
                                            {1, std::nullopt, std::nullopt, QStringLiteral("p1"), false}};
  normalized = normalizeSubQuestionAnswers(plain, byPlace);
  ASSERT_EQ(normalized.size(), 2);
  EXPECT_EQ(normalized[1], (SubQuestionAnswer{1, 1, std::nullopt, QStringLiteral("p1"), false}));

  EXPECT_TRUE(normalizeSubQuestionAnswers(plain, {}).isEmpty());
  // With no sub-questions to match against, saved answers come back unchanged instead of being
  // dropped.
  EXPECT_EQ(normalizeSubQuestionAnswers({}, byPlace), byPlace);
}

}  // namespace
}  // namespace pellbrook
