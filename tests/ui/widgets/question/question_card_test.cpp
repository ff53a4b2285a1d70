/*
 * Checks the QVariantMap that questionCardView builds from a question and its options: the type
 * badge, marked options, analysis and sub-questions. A helper builds the question, the view
 * function turns it into nested maps and lists, and small readers flatten those back into strings
 * that can be compared. The expectations look values up by string key, so renaming a key in the
 * view shows up here as an empty value.
 */
#include "ui/widgets/question/question_card.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace pellbrook {
namespace {

// The optional arguments keep null apart from an empty string, so a test can tell a question
// without a right answer from one whose right answer is blank.
Question question(qint64 type, std::optional<QString> right, std::optional<QString> parse = std::nullopt,
                  std::optional<QString> content = std::nullopt) {
  Question q;
  q.setId(QStringLiteral("q1"));
  q.setTitle(QStringLiteral("下列哪项正确？"));
  q.setType(type);
  q.setRightanswer(std::move(right));
  q.setParse(std::move(parse));
  q.setContent(std::move(content));
  return q;
}

// Option B is the one with a tag in its text; the HTML check further down relies on it being at
// index 1.
const std::vector<Answer> kOptions = {{QStringLiteral("A"), QStringLiteral("甲"), 0},
                                      {QStringLiteral("B"), QStringLiteral("<p>乙</p>"), 0},
                                      {QStringLiteral("C"), QStringLiteral("丙"), 0}};

// Joins the keys of the options flagged right in the order the card lists them, so a right answer
// of AB yields "AB" and a question with nothing marked yields an empty string.
QString rightKeys(const QVariantMap& card) {
  QString keys;
  for (const QVariant& option : card.value("options").toList()) {
    if (option.toMap().value("right").toBool()) keys += option.toMap().value("key").toString();
  }
  return keys;
}

TEST(QuestionCardTest, TheBadgeFollowsTheQuestionTypeAndTheRightAnswerMarksOptions) {
  struct Case {
    qint64 type;
    std::optional<QString> right;
    QString badge;
    QString marked;
  };
  // Type 3 has no badge of its own and falls back to 未知, yet its right answer A still marks option
  // A: marking depends on the answer and not on the type.
  const std::vector<Case> cases = {
      {0, QStringLiteral("AB"), QStringLiteral("选择题"), QStringLiteral("AB")},
      {0, QStringLiteral("C"), QStringLiteral("选择题"), QStringLiteral("C")},
      {1, std::nullopt, QStringLiteral("案例题"), QString()},
      {2, QString(), QStringLiteral("论文题"), QString()},
      {3, QStringLiteral("A"), QStringLiteral("未知"), QStringLiteral("A")},
  };
  for (const Case& c : cases) {
    const QVariantMap card = questionCardView(question(c.type, c.right), kOptions);
    EXPECT_EQ(card.value("typeBadge").toString(), c.badge) << c.type;
    EXPECT_EQ(rightKeys(card), c.marked) << c.type;
    // A null right answer has to reach the card as empty text, which is why value_or supplies the
    // expected string.
    EXPECT_EQ(card.value("rightAnswer").toString(), c.right.value_or(QString())) << c.type;
  }
}

TEST(QuestionCardTest, TextsWithATagAreHtmlAndTheAnalysisIsShownAsStoredWhenItCannotBeDeciphered) {
  const struct {
    const char* text;
    bool html;
  } texts[] = {{"plain **markdown**", false}, {"<p>段落</p>", true}, {"a <BR/> break", true}, {"1 < 2 > 0", false}};
  // Angle brackets alone don't make a text HTML: "1 < 2 > 0" has both but no tag name after the
  // opening one. The match ignores case, as <BR/> shows.
  for (const auto& t : texts) EXPECT_EQ(cardText(QString::fromUtf8(t.text)).html, t.html) << t.text;

  const QVariantMap card = questionCardView(question(0, QStringLiteral("B"), QStringLiteral("not enciphered")), kOptions);
  EXPECT_EQ(card.value("analysis").toMap().value("text").toString(), QStringLiteral("not enciphered"));
  EXPECT_FALSE(card.value("title").toMap().value("html").toBool());
  EXPECT_TRUE(card.value("options").toList()[1].toMap().value("content").toMap().value("html").toBool());
  // A question with no analysis still gives a text entry that equals an empty string.
  EXPECT_EQ(questionCardView(question(0, QStringLiteral("B")), kOptions).value("analysis").toMap().value("text"),
            QString());
}

// What the card lists below the stem: "heading|text" per sub-question.
QStringList subQuestionRows(const QVariantMap& card) {
  QStringList rows;
  for (const QVariant& sub : card.value("subQuestions").toList()) {
    rows << sub.toMap().value("heading").toString() + QLatin1Char('|') + sub.toMap().value("html").toString();
  }
  return rows;
}

TEST(QuestionCardTest, ACaseOrEssayQuestionListsItsSubQuestionsInLabelOrder) {
  // Label 2 is stored before label 1, and the third entry has no label. The card must sort the
  // labelled ones and put the unlabelled one last under the next number, 问题 3.
  const QString stored = QStringLiteral(
      R"([{"content":"<p>【问题2】乙</p>"},{"content":"<p>【问题1】甲</p>"},{"content":"<p>补充</p>"}])");
  const QString base64 = QString::fromLatin1(stored.toUtf8().toBase64());
  const QStringList inOrder = {QStringLiteral("问题 1|<p>【问题1】甲</p>"), QStringLiteral("问题 2|<p>【问题2】乙</p>"),
                               QStringLiteral("问题 3|<p>补充</p>")};
  struct Case {
    const char* name;
    qint64 type;
    std::optional<QString> content;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {"case analysis", 1, stored, inOrder},
      {"essay, stored as Base64", 2, base64, inOrder},
      {"case analysis without content", 1, std::nullopt, {}},
      {"case analysis with broken content", 1, QStringLiteral("[{"), {}},
      {"choice question: options, no sub-questions", 0, stored, {}},
  };
  for (const Case& c : cases) {
    // Options go in for type 0 alone; the stored content is passed there too, to prove that a
    // choice question ignores it.
    const QVariantMap card = questionCardView(question(c.type, std::nullopt, std::nullopt, c.content),
                                              c.type == 0 ? kOptions : std::vector<Answer>{});
    EXPECT_EQ(subQuestionRows(card), c.rows) << c.name;
    // The styles are expected even when there are no rows, including for null content and for the
    // cut-off JSON "[{".
    EXPECT_FALSE(card.value("subQuestionStyles").toMap().isEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace pellbrook
