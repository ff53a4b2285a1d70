/*
 * Pins down the rules that turn question data into what the user sees: badges, option colours, the
 * result panel, trimmed HTML and the state of essay answers. Most tests are tables of cases run
 * through one function, with the case name or input printed on failure. Colours are compared with
 * the theme's own entries under both the default and the night theme, so a palette change doesn't
 * break them while a wrong choice of entry does. The essay tests go further and follow stored
 * content through parsing, matching by label and the submit rule.
 */
#include "ui/widgets/question/question_presentation.h"

#include <gtest/gtest.h>

#include "support/session_questions.h"
#include "utils/content_decoding.h"

namespace pellbrook {
namespace {

using test::answered;
using test::choiceQuestion;

// Returns an optional so that the result fits the same case tables as std::nullopt, which stands
// for a question with no record at all.
std::optional<AnswerResultRecord> recordWith(const QString& myAnswer) {
  AnswerResultRecord record;
  record.myanswer = myAnswer;
  return record;
}

TEST(QuestionPresentationTest, TypeBadges) {
  // Both sides of the known range are tried: 3 and -1 get the fallback badge, and below neither
  // counts as an essay type. Case analysis (1) and essay (2) share the essay handling.
  const std::vector<std::pair<qint64, QString>> cases = {
      {0, QStringLiteral("选择题")}, {1, QStringLiteral("案例题")}, {2, QStringLiteral("论文题")},
      {3, QStringLiteral("未知")},   {-1, QStringLiteral("未知")},
  };
  for (const auto& [type, badge] : cases) EXPECT_EQ(questionTypeText(type), badge) << type;
  EXPECT_FALSE(isEssayType(3));
  EXPECT_FALSE(isEssayType(-1));
  EXPECT_TRUE(isEssayType(1));
  EXPECT_TRUE(isEssayType(2));
}

TEST(QuestionPresentationTest, CorrectKeysAreTheRightOptionsInOptionOrder) {
  // The stored order of the keys doesn't matter: "CA" comes out as "AC" because the options are
  // walked in their own order.
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("B"), QStringLiteral("B")},
      {QStringLiteral("CA"), QStringLiteral("AC")},
      {QString(), QString()},
  };
  for (const auto& [right, keys] : cases) EXPECT_EQ(correctAnswerKeys(choiceQuestion(right)), keys) << right.toStdString();
}

TEST(QuestionPresentationTest, TrimEmptyHtmlEdges) {
  struct Case {
    QString in, out;
  };
  // Blank text, non-breaking spaces, line breaks, rules and empty p or div blocks go from both
  // ends, over and over until real content is met. In the tenth case three blank pieces go before
  // the x and three after it. An empty paragraph between two filled ones stays, since it is not at
  // an edge, and so does a space entity inside a paragraph that has text. The limits are exact
  // too: <hr /> is removed but "<Br / >", with a space after the slash, is kept, and a paragraph
  // holding a blank <b> counts as content.
  const std::vector<Case> cases = {
      {QStringLiteral("&nbsp;<p> </p><p>有内容</p><br/>"), QStringLiteral("<p>有内容</p>")},
      {QStringLiteral("<BR>"), QString()},
      {QStringLiteral("<p>甲</p><p></p><p>乙</p>"), QStringLiteral("<p>甲</p><p></p><p>乙</p>")},
      {QString(), QString()},
      {QStringLiteral(" \n\t "), QString()},
      {QStringLiteral("  文字  "), QStringLiteral("文字")},
      {QStringLiteral("<div class=\"x\">&#160;<br></div>正文<hr />"), QStringLiteral("正文")},
      {QStringLiteral("<P style=\"a\">&NBSP;</P>x<Br / >"), QStringLiteral("x<Br / >")},
      {QStringLiteral("<P style=\"a\">&NBSP;</P>x<Br/ >"), QStringLiteral("x<Br/ >")},
      {QStringLiteral("<p><br></p>&nbsp; <div> </div>x<p> </p>&nbsp;<hr>"), QStringLiteral("x")},
      {QStringLiteral("<p>&nbsp;a</p>"), QStringLiteral("<p>&nbsp;a</p>")},
      {QStringLiteral("<p>&nbsp;</p><p><b> </b></p>"), QStringLiteral("<p><b> </b></p>")},
  };
  for (const auto& c : cases) EXPECT_EQ(trimEmptyHtmlEdges(c.in), c.out) << c.in.toStdString();
}

TEST(QuestionPresentationTest, DisplayHtmlIsDecodedThenTrimmed) {
  const QString html = QStringLiteral("<p></p><p>二进制</p><br>");
  const QString base64 = QString::fromLatin1(html.toUtf8().toBase64());
  // Checks the decoding step alone first, so that a failure below can be put down to the trimming.
  ASSERT_EQ(decodeQuestionContent(base64), html);
  EXPECT_EQ(decodeDisplayHtml(base64), QStringLiteral("<p>二进制</p>"));
  // HTML that was never Base64 must pass through the decoder unchanged and give the same result.
  EXPECT_EQ(decodeDisplayHtml(html), QStringLiteral("<p>二进制</p>"));
}

TEST(QuestionPresentationTest, OptionLooks) {
  for (const QString& name : {kDefaultThemeName, kNightThemeName}) {
    const ThemeData theme = createAppTheme(name);
    struct Case {
      const char* name;
      bool answered, isRight, chosen;
      OptionColors colors;
      bool keyWhite;
    };
    // For a question with a single right key. Once answered, the right option is coloured whether
    // or not it was chosen, and a wrong one just when it was chosen. Before that a choice shows as
    // picked, and a right option that wasn't chosen stays plain so that the answer isn't given
    // away. The key letter is white on the coloured looks and not on the plain one.
    const std::vector<Case> cases = {
        {"answered right", true, true, false, theme.optionRight, true},
        {"answered right, chosen", true, true, true, theme.optionRight, true},
        {"answered chosen wrong", true, false, true, theme.optionWrong, true},
        {"unanswered chosen", false, false, true, theme.optionPicked, true},
        {"unanswered right, not chosen", false, true, false, theme.optionPlain, false},
        {"answered other", true, false, false, theme.optionPlain, false},
    };
    for (const auto& c : cases) {
      const OptionLook look = optionLook(c.answered, c.isRight, c.chosen, /*multipleChoice=*/false, theme);
      // The colours are compared as rgba values, because QColor's own equality also looks at the
      // colour spec and would tell apart two equal colours stored in different ways.
      EXPECT_EQ(look.background.rgba(), c.colors.fill.rgba()) << c.name << " " << name.toStdString();
      EXPECT_EQ(look.border.rgba(), c.colors.edge.rgba()) << c.name << " " << name.toStdString();
      EXPECT_EQ(look.keyText.rgba(), c.colors.key.rgba()) << c.name << " " << name.toStdString();
      EXPECT_EQ(look.keyWhite, c.keyWhite) << c.name << " " << name.toStdString();
    }
  }
}

// The options of a judged answer: a right key left out of a question with
// several right keys is marked as missed, apart from the right keys given.
TEST(QuestionPresentationTest, AJudgedAnswerMarksMissedKeysOfSeveralApart) {
  for (const QString& name : {kDefaultThemeName, kNightThemeName}) {
    const ThemeData theme = createAppTheme(name);
    struct Case {
      const char* name;
      bool multipleChoice, isRight, chosen;
      OptionColors colors;
      bool missed;
    };
    // The single and multiple halves differ in one row: a right key that was not chosen is shown
    // as right for a single answer but as missed for a multiple one. With right keys AB and A
    // given, A is green and B gets the missed look.
    const std::vector<Case> cases = {
        {"single, chosen right", false, true, true, theme.optionRight, false},
        {"single, chosen wrong", false, false, true, theme.optionWrong, false},
        {"single, right not chosen", false, true, false, theme.optionRight, false},
        {"single, wrong not chosen", false, false, false, theme.optionPlain, false},
        {"multiple, chosen right", true, true, true, theme.optionRight, false},
        {"multiple, chosen wrong", true, false, true, theme.optionWrong, false},
        {"multiple, right missed", true, true, false, theme.optionMissed, true},
        {"multiple, wrong not chosen", true, false, false, theme.optionPlain, false},
    };
    for (const auto& c : cases) {
      const OptionLook look = optionLook(/*answered=*/true, c.isRight, c.chosen, c.multipleChoice, theme);
      const std::string what = std::string(c.name) + " " + name.toStdString();
      EXPECT_EQ(look.background.rgba(), c.colors.fill.rgba()) << what;
      EXPECT_EQ(look.border.rgba(), c.colors.edge.rgba()) << what;
      EXPECT_EQ(look.keyText.rgba(), c.colors.key.rgba()) << what;
      EXPECT_EQ(look.missed, c.missed) << what;
    }
    // The missed mark is a look of its own, not the right keys' green.
    EXPECT_NE(theme.optionMissed.edge.rgba(), theme.optionRight.edge.rgba()) << name.toStdString();
    // Fill and edge must both differ, or a missed key could be mistaken for one the user had
    // given.
    EXPECT_NE(theme.optionMissed.fill.rgba(), theme.optionRight.fill.rgba()) << name.toStdString();
    // Before the answer is judged nothing is missed.
    EXPECT_FALSE(optionLook(false, true, false, true, theme).missed) << name.toStdString();
  }
}

TEST(QuestionPresentationTest, ChosenMeansTheRecordHoldsTheKey) {
  struct Case {
    std::optional<AnswerResultRecord> record;
    QString key;
    bool chosen;
  };
  // The record holds its keys as one string, so "AC" contains C but not B. A missing record and an
  // empty answer both mean that nothing was chosen.
  const std::vector<Case> cases = {
      {std::nullopt, QStringLiteral("A"), false},
      {recordWith(QStringLiteral("AC")), QStringLiteral("C"), true},
      {recordWith(QStringLiteral("AC")), QStringLiteral("B"), false},
      {recordWith(QString()), QStringLiteral("A"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOptionChosen(c.record, c.key), c.chosen) << c.key.toStdString();
}

TEST(QuestionPresentationTest, TapRules) {
  struct Case {
    bool answered, recite, tappable;
  };
  // Options are locked in one combination: answered and not in recite mode. Reciting keeps them
  // tappable after an answer.
  const std::vector<Case> cases = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) EXPECT_EQ(optionsTappable(c.answered, c.recite), c.tappable) << c.answered << c.recite;
}

TEST(QuestionPresentationTest, ResultPanel) {
  using V = ResultPanel::Verdict;
  struct Case {
    const char* name;
    SessionQuestion vm;
    bool recite;
    bool visible;
    V verdict;
    QString heading, correct, mine;
  };
  const QString rightAB = QStringLiteral("正确答案：AB");
  // A choice question shows the panel once it is answered, or from the start in recite mode.
  // Reciting without an answer gives a neutral verdict with the correct keys and no line for the
  // user's own answer. An answer without a judgement is treated as wrong, and so is A alone when
  // AB is right. The unknown type 3 follows the choice rules. The essay case is both answered and
  // in recite mode, yet its panel stays hidden, so the type overrides both conditions.
  const std::vector<Case> cases = {
      {"right", answered(choiceQuestion("B"), "B", true), false, true, V::Right, "回答正确！", "正确答案：B",
       "你的答案：B"},
      {"wrong", answered(choiceQuestion("B"), "C", false), false, true, V::Wrong, "回答错误", "正确答案：B",
       "你的答案：C"},
      {"unjudged counts as wrong", answered(choiceQuestion("B"), "C", std::nullopt), false, true, V::Wrong, "回答错误",
       "正确答案：B", "你的答案：C"},
      {"two right keys, one tapped", answered(choiceQuestion("AB"), "A", false), false, true, V::Wrong, "回答错误",
       rightAB, "你的答案：A"},
      {"recite unanswered is neutral", choiceQuestion("AB"), true, true, V::Neutral, "", rightAB, ""},
      {"recite answered keeps its verdict", answered(choiceQuestion("B"), "B", true), true, true, V::Right,
       "回答正确！", "正确答案：B", "你的答案：B"},
      {"unanswered", choiceQuestion("B"), false, false, V::Neutral, "", "", ""},
      {"unknown type is a choice question", answered(choiceQuestion("B", 3), "B", true), false, true, V::Right,
       "回答正确！", "正确答案：B", "你的答案：B"},
      {"essay", answered(choiceQuestion("", 1), "[]", std::nullopt), true, false, V::Neutral, "", "", ""},
  };
  for (const auto& c : cases) {
    // The hidden cases are compared field by field as well, so a hidden panel must also carry a
    // neutral verdict and empty texts.
    const ResultPanel panel = resultPanel(c.vm, c.recite);
    EXPECT_EQ(panel.visible, c.visible) << c.name;
    EXPECT_EQ(panel.verdict, c.verdict) << c.name;
    EXPECT_EQ(panel.heading, c.heading) << c.name;
    EXPECT_EQ(panel.correctAnswer, c.correct) << c.name;
    EXPECT_EQ(panel.myAnswer, c.mine) << c.name;
  }
}

TEST(QuestionPresentationTest, ResultLooks) {
  using V = ResultPanel::Verdict;
  for (const QString& name : {kDefaultThemeName, kNightThemeName}) {
    const ThemeData theme = createAppTheme(name);
    // Builds the expected look from the theme's colours in the order fill, edge, ink; the ink
    // serves as the accent, which the neutral check below confirms.
    const auto looksOf = [](const ResultColors& c) { return ResultLook{c.fill, c.edge, c.ink}; };
    EXPECT_EQ(resultLook(V::Right, theme), looksOf(theme.resultRight)) << name.toStdString();
    EXPECT_EQ(resultLook(V::Wrong, theme), looksOf(theme.resultWrong)) << name.toStdString();
    // Nothing judged: neither green nor red.
    const QColor accent = resultLook(V::Neutral, theme).accent;
    EXPECT_EQ(accent, theme.resultNeutral.ink) << name.toStdString();
    EXPECT_NE(accent, resultLook(V::Right, theme).accent) << name.toStdString();
    EXPECT_NE(accent, resultLook(V::Wrong, theme).accent) << name.toStdString();
  }
}

// The analysis loses its blank edges while the reference answer keeps them: the trailing <br> is
// still there in the last check. A null value gives an empty string in both functions, and text
// that is stored as plain HTML comes through readable.
TEST(QuestionPresentationTest, AnalysisIsDecipheredDecodedAndTrimmed) {
  EXPECT_EQ(analysisHtml(std::nullopt), QString());
  EXPECT_EQ(analysisHtml(QString()), QString());
  EXPECT_EQ(analysisHtml(QStringLiteral("<p>&nbsp;</p><p>解析</p>")), QStringLiteral("<p>解析</p>"));
  EXPECT_EQ(referenceAnswerText(std::nullopt), QString());
  EXPECT_EQ(referenceAnswerText(QStringLiteral("<p>参考</p><br>")), QStringLiteral("<p>参考</p><br>"));
}

TEST(QuestionPresentationTest, BottomSpacing) {
  EXPECT_EQ(bottomSafeSpacing(true), 180.0);
  EXPECT_EQ(bottomSafeSpacing(false), 48.0);
}

TEST(QuestionPresentationTest, StoredSubAnswers) {
  struct Case {
    const char* name;
    std::optional<AnswerResultRecord> record;
    QStringList answers;
  };
  // Parsing is all or nothing. One element that isn't an object, or one field of the wrong type
  // such as the number 5 for an answer, discards the whole list, including elements that were
  // fine. Malformed input gives an empty list and doesn't throw. A choice key like "A" can sit in
  // the same field, so it has to be harmless here. The isCorrect field may be left out, as the
  // second well-formed element shows.
  const std::vector<Case> cases = {
      {"no record", std::nullopt, {}},
      {"empty answer", recordWith(QString()), {}},
      {"bad JSON", recordWith(QStringLiteral("[{")), {}},
      {"not a list", recordWith(QStringLiteral("{\"answer\":\"x\"}")), {}},
      {"a list of numbers", recordWith(QStringLiteral("[1, 2]")), {}},
      {"one element not an object", recordWith(QStringLiteral("[{\"index\":0,\"answer\":\"x\"}, \"y\"]")), {}},
      {"wrongly typed field", recordWith(QStringLiteral("[{\"index\":0,\"answer\":5}]")), {}},
      {"a choice key", recordWith(QStringLiteral("A")), {}},
      {"well formed",
       recordWith(QStringLiteral("[{\"index\":0,\"answer\":\"甲\",\"isCorrect\":true},{\"index\":1,\"answer\":\"乙\"}]")),
       {QStringLiteral("甲"), QStringLiteral("乙")}},
  };
  for (const auto& c : cases) {
    QStringList got;
    for (const auto& a : storedSubAnswers(c.record)) got << a.answer;
    EXPECT_EQ(got, c.answers) << c.name;
  }
}

// The label is written into the content and into the order parts with the same number, i + 1,
// while the index stays zero-based: n = 2 gives 问题1 at index 0 and 问题2 at index 1.
std::vector<SubQuestion> subQuestions(int n) {
  std::vector<SubQuestion> out;
  for (int i = 0; i < n; ++i) out.push_back(SubQuestion{QString(), QStringLiteral("<p>【问题%1】…</p>").arg(i + 1), i, OrderParts{i + 1}});
  return out;
}

// The labels "1", "2" and so on match those made by subQuestions, so the answers line up with the
// sub-questions whether they are matched by label or by index.
QList<SubQuestionAnswer> subAnswers(const QStringList& texts) {
  QList<SubQuestionAnswer> out;
  for (int i = 0; i < texts.size(); ++i) out << SubQuestionAnswer{i, i, QString::number(i + 1), texts[i], std::nullopt};
  return out;
}

TEST(QuestionPresentationTest, EssaySubmitRule) {
  struct Case {
    const char* name;
    int subs;
    QStringList answers;
    bool can;
  };
  // Submitting needs at least one sub-question and a non-blank answer for each. White space such
  // as " \n " doesn't count as an answer, and an answer with no sub-question to belong to doesn't
  // help.
  const std::vector<Case> cases = {
      {"no sub-question", 0, {}, false},
      {"no sub-question, an answer", 0, {QStringLiteral("x")}, false},
      {"all filled", 2, {QStringLiteral("甲"), QStringLiteral("乙")}, true},
      {"one blank", 2, {QStringLiteral("甲"), QStringLiteral(" \n ")}, false},
      {"one missing", 2, {QStringLiteral("甲")}, false},
  };
  for (const auto& c : cases) {
    const auto subs = subQuestions(c.subs);
    // The raw answers are first mapped onto the sub-questions, so with two sub-questions and one
    // text the second one has nothing filled in and blocks the submit.
    EXPECT_EQ(canSubmitEssayQuestion(subs, currentEssayAnswers(subs, subAnswers(c.answers))), c.can) << c.name;
  }
}

TEST(QuestionPresentationTest, CurrentEssayAnswersComeFromTheQuestionsEntry) {
  SessionQuestion vm = choiceQuestion(QString(), 1);
  vm.answers.clear();
  // The index is the key under which this question's typed answers are looked up in the hash
  // below.
  vm.questionIndex = 4;
  // Stored as Base64, like other question texts of the bank.
  const QByteArray json = R"([{"content":"<p>【问题2】乙</p>"},{"content":"<p>【问题1】甲</p>"}])";
  vm.question.setContent(QString::fromLatin1(json.toBase64()));
  // The checks on the mapped answers need both sub-questions, so the test stops here if the Base64
  // content could not be read.
  ASSERT_EQ(questionSubQuestions(vm.question).size(), 2u);

  QHash<int, QList<SubQuestionAnswer>> entries;
  EXPECT_TRUE(currentEssayAnswers(vm, entries).isEmpty());
  EXPECT_FALSE(canSubmitEssayQuestion(vm, entries));

  // Two filled answers under key 3 belong to another question and must not make question 4 ready
  // to submit.
  entries.insert(3, subAnswers({QStringLiteral("别题"), QStringLiteral("别题")}));
  EXPECT_FALSE(canSubmitEssayQuestion(vm, entries));
  QList<SubQuestionAnswer> typed;
  // The indexes contradict the labels on purpose: the answer at index 0 carries label 2. Matching
  // by index would put 答二 first, and matching by label puts 答一 there.
  typed << SubQuestionAnswer{0, std::nullopt, QStringLiteral("2"), QStringLiteral("答二"), std::nullopt}
        << SubQuestionAnswer{1, std::nullopt, QStringLiteral("1"), QStringLiteral("答一"), true};
  entries.insert(4, typed);
  const auto current = currentEssayAnswers(vm, entries);
  ASSERT_EQ(current.size(), 2);
  // Mapped by label onto the sub-questions in label order.
  EXPECT_EQ(current[0].answer, QStringLiteral("答一"));
  // The user's own judgement has to travel with its answer when the order changes.
  EXPECT_EQ(current[0].isCorrect, std::optional<bool>(true));
  EXPECT_EQ(current[1].answer, QStringLiteral("答二"));
  EXPECT_TRUE(canSubmitEssayQuestion(vm, entries));
}

}  // namespace
}  // namespace pellbrook
