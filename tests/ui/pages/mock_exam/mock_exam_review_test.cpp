/*
 * Checks how a question and the user's stored answer to it are turned into what a review card
 * shows. Two builders make the inputs, one question and one answer record, which the tests pass
 * either to the function that marks option rows or to the one that fills a whole card as a
 * QVariantMap. Card values are compared with colours from the same theme the card was given, so a
 * palette change alone does not break those checks. Most tests run a table of cases and name the
 * current one with SCOPED_TRACE. They share constant data only, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <QVariantList>

#include "core/errors/app_error.h"
#include "ui/pages/mock_exam/mock_exam_review.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"

namespace pellbrook {
namespace mock_exam_review_test {

// The title is the same for each question, so tests can expect one decoded titleHtml. Leaving out
// parse builds a question with no analysis, which differs from passing an empty string.
Question reviewQuestion(const QString& content, const QString& right, std::optional<QString> parse = std::nullopt) {
  Question q;
  q.setId(QStringLiteral("q1"));
  q.setTitle(QStringLiteral("PHA+6aKY5bmyPC9wPg=="));  // "<p>题干</p>" as Base64
  q.setContent(content);
  q.setRightanswer(right);
  q.setParse(std::move(parse));
  return q;
}

// The questionid has to stay equal to the id set in reviewQuestion, so that the record belongs to
// that question.
AnswerResultRecord reviewRecord(const QString& answer) {
  AnswerResultRecord r;
  r.questionid = QStringLiteral("q1");
  r.subjectid = QStringLiteral("s1");
  r.myanswer = answer;
  return r;
}

// Tests index the rows by position, so A to D must stay in this order. A's content carries markup
// to show that option content reaches the card unchanged.
const QString kFourOptions = QStringLiteral(
    R"([{"key":"A","content":"<b>甲</b>"},{"key":"B","content":"乙"},{"key":"C","content":"丙"},{"key":"D","content":"丁"}])");

// The keys of the rows that are right, and of those chosen.
struct Marks {
  QString right;
  QString chosen;
  bool operator==(const Marks&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Marks.
// Without it a failed comparison would print raw bytes instead of the keys.
void PrintTo(const Marks& m, std::ostream* os) { *os << "right " << m.right.toStdString() << " chosen " << m.chosen.toStdString(); }

// Keys are collected in row order, not in the order the user gave them: the answer "CAD" yields
// chosen "ACD". A chosen key without a row, such as "E", adds nothing.
Marks marksOf(const std::vector<ReviewOptionRow>& rows) {
  Marks m;
  for (const ReviewOptionRow& r : rows) {
    if (r.right) m.right += r.key;
    if (r.chosen) m.chosen += r.key;
  }
  return m;
}

TEST(MockExamReviewTest, OptionRowsMarkEveryRightKeyAndEveryChosenKey) {
  struct Case {
    const char* what;
    QString right;
    QString answer;
    Marks marks;
  };
  const Case cases[] = {
      {"chosen and right", "C", "C", {"C", "C"}},
      {"chosen and wrong", "C", "A", {"C", "A"}},
      {"a key that is no option", "C", "E", {"C", ""}},
      {"no answer", "C", "", {"C", ""}},
      {"several right keys, all chosen", "ABD", "ABD", {"ABD", "ABD"}},
      {"several right keys, one missed and one wrong", "ABC", "CAD", {"ABC", "ACD"}},
      {"right keys written with commas", "A,C", "C", {"AC", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(marksOf(reviewOptionRows(reviewQuestion(kFourOptions, c.right), c.answer)), c.marks);
  }
}

TEST(MockExamReviewTest, TheCardColoursOneGreenRowPerRightKeyAndRedOnlyForChosenWrongKeys) {
  const ThemeData theme = createAppTheme(kDefaultThemeName);
  struct Case {
    const char* what;
    QString right;
    QString answer;
    QStringList marks;  // per option A..D
  };
  // In the last case A is both right and chosen, B and D are right but not chosen, and C is chosen
  // but not right. That gives three checks and one cancel, so a missed right key looks the same as
  // one that was chosen.
  const Case cases[] = {
      {"chosen and right: one green row, no red", "B", "B", {"", "check_circle", "", ""}},
      {"chosen and wrong", "B", "D", {"", "check_circle", "", "cancel"}},
      {"an empty answer: the right option green, no red", "B", "", {"", "check_circle", "", ""}},
      {"several keys: each right key green, the chosen wrong one red", "ABD", "AC",
       {"check_circle", "check_circle", "cancel", "check_circle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The number 12 appears unchanged in the heading, so the caller passes the position as the
    // user should read it, not a zero-based index.
    const QVariantMap card = reviewCard(reviewQuestion(kFourOptions, c.right), reviewRecord(c.answer), 12, theme);
    const QVariantList options = card.value("options").toList();
    // ASSERT rather than EXPECT, because the loop below indexes four entries and must not run on a
    // shorter list.
    ASSERT_EQ(options.size(), 4);
    for (int i = 0; i < 4; ++i) {
      const QVariantMap o = options[i].toMap();
      EXPECT_EQ(o.value("mark").toString(), c.marks[i]) << i;
      const QColor fill = o.value("fill").value<QColor>();
      if (c.marks[i] == "check_circle") EXPECT_EQ(fill, theme.optionRight.fill) << i;
      else if (c.marks[i] == "cancel") EXPECT_EQ(fill, theme.optionWrong.fill) << i;
      else EXPECT_EQ(fill, theme.optionPlain.fill) << i;
    }
    EXPECT_EQ(card.value("myAnswer"), c.answer.isEmpty() ? QStringLiteral("未作答") : c.answer);
    EXPECT_EQ(card.value("rightAnswer"), c.right);
    EXPECT_EQ(card.value("heading"), "第12题");
    EXPECT_EQ(card.value("titleHtml"), "<p>题干</p>") << "the title is decoded";
    EXPECT_EQ(options[0].toMap().value("content"), "<b>甲</b>") << "option content as stored";
  }
}

// The user's answer is drawn in the tones of what it was: a right answer
// green with a check beside the right answer it matches, never red.
TEST(MockExamReviewTest, TheUsersAnswerIsDrawnRightWrongOrUnanswered) {
  for (const QString& themeName : {kDefaultThemeName, kNightThemeName}) {
    const ThemeData theme = createAppTheme(themeName);
    struct Case {
      const char* what;
      QString right;
      QString answer;
      // Points into the theme of the current outer pass, so the case table has to be built inside
      // that loop, after the theme.
      const ResultColors* tones;
      QString icon;
      QString shown;
    };
    // Order does not count when judging, so "DBA" is right for "ABD", yet it is shown as the user
    // entered it. There is no partial credit: "AB" misses D and is drawn as wrong.
    const Case cases[] = {
        {"right", "B", "B", &theme.resultRight, "check_circle", "B"},
        {"several keys, all of them", "ABD", "DBA", &theme.resultRight, "check_circle", "DBA"},
        {"wrong", "B", "D", &theme.resultWrong, "cancel", "D"},
        {"several keys, one missed", "ABD", "AB", &theme.resultWrong, "cancel", "AB"},
        {"unanswered", "B", "", &theme.resultNeutral, "help_outline", "未作答"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(themeName.toStdString() + ": " + c.what);
      const QVariantMap card = reviewCard(reviewQuestion(kFourOptions, c.right), reviewRecord(c.answer), 1, theme);
      EXPECT_EQ(card.value("myAnswerFill").value<QColor>(), c.tones->fill);
      EXPECT_EQ(card.value("myAnswerEdge").value<QColor>(), c.tones->edge);
      EXPECT_EQ(card.value("myAnswerInk").value<QColor>(), c.tones->ink);
      EXPECT_EQ(card.value("myAnswerIcon"), c.icon);
      EXPECT_EQ(card.value("myAnswer"), c.shown);
      // The right answer keeps the green fill whatever the user answered, even nothing.
      EXPECT_EQ(card.value("rightAnswerFill").value<QColor>(), theme.resultRight.fill);
    }
  }
}

// Every key reads on its circle, in both themes: a plain option's too.
TEST(MockExamReviewTest, EveryOptionKeyIsLegibleOnItsCircle) {
  for (const QString& name : {kDefaultThemeName, kNightThemeName}) {
    const ThemeData theme = createAppTheme(name);
    // With A right and B chosen, one card covers each kind of row: A right, B chosen and wrong, C
    // and D plain.
    const QVariantMap card = reviewCard(reviewQuestion(kFourOptions, "A"), reviewRecord("B"), 1, theme);
    for (const QVariant& option : card.value("options").toList()) {
      const QVariantMap o = option.toMap();
      const QColor key = o.value("keyText").value<QColor>();
      // A missing map entry converts to an invalid QColor whose channels read as black, which
      // could pass the contrast check by accident on a light circle.
      ASSERT_TRUE(key.isValid()) << "the card names its key's colour";
      const double ratio = contrastRatio(key, o.value("keyFill").value<QColor>());
      EXPECT_GE(ratio, 4.5) << name.toStdString() << " key " << o.value("key").toString().toStdString();
    }
  }
}

TEST(MockExamReviewTest, UnreadableOptionsSaySoAndTheRestOfTheCardStays) {
  const ThemeData theme = createAppTheme(kDefaultThemeName);
  // Three ways to be unreadable: text that does not parse, valid JSON that is an object instead of
  // an array, and an array holding strings instead of objects.
  for (const QString& content : {QStringLiteral("{not json"), QStringLiteral(R"({"key":"A"})"),
                                 QStringLiteral(R"(["A","B"])")}) {
    SCOPED_TRACE(content.toStdString());
    // The row function throws on such content, while the card built from the same question does
    // not: it reports the failure in optionsError and still fills in the title and analysis.
    EXPECT_THROW(reviewOptionRows(reviewQuestion(content, "A"), "A"), ServiceError);
    const QVariantMap card = reviewCard(reviewQuestion(content, "A", QStringLiteral("因为甲")), reviewRecord("A"), 1, theme);
    EXPECT_TRUE(card.value("options").toList().isEmpty());
    EXPECT_EQ(card.value("optionsError"), "选项加载失败: 选项内容无法读取");
    EXPECT_EQ(card.value("titleHtml"), "<p>题干</p>");
    EXPECT_EQ(card.value("analysisHtml"), "因为甲");
  }
  Question noContent = reviewQuestion(QString(), "A");
  // The builder always stores a content value, even a null QString, so absent content has to be
  // set afterwards. Absent content gives no rows and does not throw.
  noContent.setContent(std::nullopt);
  EXPECT_TRUE(reviewOptionRows(noContent, "A").empty()) << "no content is no options";
}

TEST(MockExamReviewTest, TheAnalysisIsShownOnlyWhenThereIsOne) {
  const ThemeData theme = createAppTheme(kDefaultThemeName);
  struct Case {
    const char* what;
    std::optional<QString> parse;
    QString analysis;
  };
  // Absent and empty analysis both end up as empty text. Plain text passes through untouched, and
  // only the Base64 value is decoded.
  const Case cases[] = {
      {"none", std::nullopt, ""},
      {"empty", QString(), ""},
      {"plain text", QStringLiteral("因为甲"), "因为甲"},
      {"Base64 of UTF-8", QStringLiteral("PHA+5Zug5Li655SyPC9wPg=="), "<p>因为甲</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariantMap card = reviewCard(reviewQuestion(kFourOptions, "A", c.parse), reviewRecord("A"), 1, theme);
    // toString turns a missing entry into an empty string too, so the first two cases hold whether
    // the card leaves the key out or stores it empty.
    EXPECT_EQ(card.value("analysisHtml").toString(), c.analysis);
  }
}

TEST(MockExamReviewTest, AMissingQuestionIsNamedByItsId) {
  // The id is placed in the message as given, so the user can quote it when reporting the missing
  // question.
  EXPECT_EQ(missingQuestionLine("q-404"), "题目不存在（编号：q-404）");
}

}  // namespace mock_exam_review_test
}  // namespace pellbrook
