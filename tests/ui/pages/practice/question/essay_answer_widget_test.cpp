/*
 * Checks how a reference answer is cut into labelled sections, how the summary line of an essay is
 * worded, and how EssayAnswerWidgetModel puts the two together. The free functions are tested
 * first with tables of cases, each case carrying a name that is printed on failure. The model
 * tests then feed content, answers and mode through setters and read back the derived properties.
 * Markers have the form 【问题N】, and most expectations turn on where such a marker begins and ends.
 */
#include "ui/pages/practice/question/essay_answer_widget.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// "label|body" per section, "-|body" for a section without a label.
QStringList sectionsOf(const QString& text) {
  QStringList out;
  // The label is optional, and "-" stands for its absence, so a test can tell an unlabelled block
  // from a section.
  for (const auto& s : parseReferenceAnswerSections(text)) {
    out << s.orderLabel().value_or(QStringLiteral("-")) + QLatin1Char('|') + s.content;
  }
  return out;
}

TEST(ReferenceAnswerSplit, SectionsByMarker) {
  struct Case {
    const char* name;
    QString text;
    QStringList sections;
  };
  // Labels are compared part by part as numbers: 1.10 follows 1.2 because 10 is greater than 2,
  // although a string comparison would put it first. A body runs from the end of its marker to the
  // start of the next one in the text, whatever tags lie between, which is why the first body of
  // the two paragraphs is "甲</p><p>". Sorting happens after this cut. Sections without content are
  // dropped, and if none is left the text comes back as one unlabelled block, untrimmed.
  const std::vector<Case> cases = {
      {"empty", QString(), {}},
      {"no marker: one block", QStringLiteral("<p>读者、管理员。</p>"), {QStringLiteral("-|<p>读者、管理员。</p>")}},
      {"two markers in order", QStringLiteral("【问题1】甲【问题2】乙"), {QStringLiteral("1|甲"), QStringLiteral("2|乙")}},
      {"sorted by label", QStringLiteral("【问题2】乙【问题1】甲"), {QStringLiteral("1|甲"), QStringLiteral("2|乙")}},
      {"dotted labels numerically", QStringLiteral("【问题1.10】丙【问题1.2】乙【问题1】甲"),
       {QStringLiteral("1|甲"), QStringLiteral("1.2|乙"), QStringLiteral("1.10|丙")}},
      {"2 before 10", QStringLiteral("【问题10】十【问题2】二"), {QStringLiteral("2|二"), QStringLiteral("10|十")}},
      {"equal labels keep their order", QStringLiteral("【问题1】先【问题1】后"),
       {QStringLiteral("1|先"), QStringLiteral("1|后")}},
      {"colon and blanks before the number", QStringLiteral("【问题 ：1】甲【问题:2】乙【问题　3】丙"),
       {QStringLiteral("1|甲"), QStringLiteral("2|乙"), QStringLiteral("3|丙")}},
      {"marker in strong, any case", QStringLiteral("<STRONG>【问题1】</Strong>甲<strong> 【问题2】 </strong>乙"),
       {QStringLiteral("1|甲"), QStringLiteral("2|乙")}},
      {"bodies trimmed, line breaks kept inside", QStringLiteral("【问题1】\n  第一行\n第二行\n【问题2】\n乙\n"),
       {QStringLiteral("1|第一行\n第二行"), QStringLiteral("2|乙")}},
      {"other markup stays in the bodies", QStringLiteral("<p>【问题1】甲</p><p>【问题2】乙</p>"),
       {QStringLiteral("1|甲</p><p>"), QStringLiteral("2|乙</p>")}},
      {"an empty section drops out", QStringLiteral("【问题1】 \n【问题2】乙【问题3】丙"),
       {QStringLiteral("2|乙"), QStringLiteral("3|丙")}},
      {"only empty sections: one block", QStringLiteral("【问题1】【问题2】 "),
       {QStringLiteral("-|【问题1】【问题2】 ")}},
      {"one kept section", QStringLiteral("【问题1】 【问题2】乙"), {QStringLiteral("2|乙")}},
      {"text before the first marker is no section", QStringLiteral("参考答案：【问题1】甲【问题2】乙"),
       {QStringLiteral("1|甲"), QStringLiteral("2|乙")}},
      {"what only looks like a marker is text", QStringLiteral("【问题1】甲【问题】乙【问题2的分析】丙【问题2】丁"),
       {QStringLiteral("1|甲【问题】乙【问题2的分析】丙"), QStringLiteral("2|丁")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sectionsOf(c.text), c.sections) << c.name;
  }
}

TEST(ReferenceAnswerSplit, TextInFrontOfTheFirstMarker) {
  struct Case {
    const char* name;
    QString text;
    QString leading;
  };
  // "First" means first in the text: with 【问题2】 ahead of 【问题1】, the leading text is what precedes
  // 【问题2】. Tags, &nbsp; and blanks without visible text count as nothing, so a lone "<p>" gives an
  // empty result. A text without a marker has no leading part either; it is not returned whole.
  const std::vector<Case> cases = {
      {"none", QStringLiteral("【问题1】甲【问题2】乙"), QString()},
      {"plain text", QStringLiteral("参考答案：【问题1】甲【问题2】乙"), QStringLiteral("参考答案：")},
      {"in front of the first marker in the text, not the first in order", QStringLiteral("说明【问题2】乙【问题1】甲"),
       QStringLiteral("说明")},
      {"empty paragraphs and blanks only", QStringLiteral("<p>&nbsp;</p>\n <strong>【问题1】</strong>甲【问题2】乙"),
       QString()},
      {"empty markup at its edges trimmed", QStringLiteral("<p>各小题要点如下。</p><br/>\n【问题1】甲【问题2】乙"),
       QStringLiteral("<p>各小题要点如下。</p>")},
      {"the tag that opens the first section", QStringLiteral("<p>【问题1】甲</p><p>【问题2】乙</p>"), QString()},
      {"no marker", QStringLiteral("全文"), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(referenceAnswerLeadingText(c.text), c.leading) << c.name;
  }
}

// One answer per verdict, with nullopt for an unmarked one. Two verdicts give the labels "1" and
// "2" and the texts "答0" and "答1". The texts are never blank, so these answers also count as
// filled in when completion is judged.
QList<SubQuestionAnswer> marks(std::initializer_list<std::optional<bool>> verdicts) {
  QList<SubQuestionAnswer> out;
  int i = 0;
  for (const auto& v : verdicts) {
    out << SubQuestionAnswer{i, i, QString::number(i + 1), QStringLiteral("答") + QString::number(i), v};
    ++i;
  }
  return out;
}

// The total is the number of sub-questions, not of answers: two marked answers to three
// sub-questions are still 2/3 and pending. Once all are marked the text turns into a bold result,
// but the Right tone is kept for a full score. With one wrong the tone is Request, the same as
// with nothing marked, so tone alone does not tell these two apart.
TEST(EssaySummaries, SelfMarkingCounts) {
  using Tone = EssaySummary::Tone;
  struct Case {
    const char* name;
    int subQuestions;
    QList<SubQuestionAnswer> answers;
    Tone tone;
    QString text;
    bool bold;
  };
  const QString request = QStringLiteral("请对照参考答案，标记每个问题的正确性");
  const std::vector<Case> cases = {
      {"nothing marked", 3, marks({std::nullopt, std::nullopt, std::nullopt}), Tone::Request, request, false},
      {"two of three marked", 3, marks({true, std::nullopt, false}), Tone::Pending,
       QStringLiteral("已标记 2/3 个问题，请继续标记剩余问题"), false},
      {"all right", 3, marks({true, true, true}), Tone::Right, QStringLiteral("答题结果：3/3 个问题正确"), true},
      {"all marked, one wrong", 3, marks({true, false, true}), Tone::Request,
       QStringLiteral("答题结果：2/3 个问题正确"), true},
      {"all marked wrong", 2, marks({false, false}), Tone::Request, QStringLiteral("答题结果：0/2 个问题正确"), true},
      {"fewer answers than sub-questions, all marked", 3, marks({true, true}), Tone::Pending,
       QStringLiteral("已标记 2/3 个问题，请继续标记剩余问题"), false},
      {"no sub-questions, no answers", 0, {}, Tone::Request, request, false},
  };
  for (const auto& c : cases) {
    const EssaySummary s = selfMarkingSummary(c.subQuestions, c.answers);
    EXPECT_EQ(s.tone, c.tone) << c.name;
    EXPECT_EQ(s.text, c.text) << c.name;
    EXPECT_EQ(s.bold, c.bold) << c.name;
  }
}

TEST(EssaySummaries, CompletionCounts) {
  // Answers with text but without label or verdict, because completion is judged by the text
  // alone.
  auto typed = [](QStringList texts) {
    QList<SubQuestionAnswer> out;
    for (int i = 0; i < texts.size(); ++i) out << SubQuestionAnswer{i, i, std::nullopt, texts[i], std::nullopt};
    return out;
  };
  const QString done = QStringLiteral("主观题已提交，按完成度计入每日打卡");
  const QString notDone = QStringLiteral("主观题尚未填写完整");
  struct Case {
    const char* name;
    int subQuestions;
    QList<SubQuestionAnswer> answers;
    QString text;
  };
  // An ideographic space counts as blank like the other white space, and a missing answer counts
  // like a blank one. Zero sub-questions are not complete, even though nothing is left to fill in.
  const std::vector<Case> cases = {
      {"all filled", 2, typed({QStringLiteral("甲"), QStringLiteral("乙")}), done},
      {"one blank", 2, typed({QStringLiteral("甲"), QStringLiteral(" \n　")}), notDone},
      {"one missing", 2, typed({QStringLiteral("甲")}), notDone},
      {"no sub-questions", 0, {}, notDone},
  };
  for (const auto& c : cases) {
    const EssaySummary s = completionSummary(c.subQuestions, c.answers);
    EXPECT_EQ(s.text, c.text) << c.name;
    // Ties the tone to the wording: Right goes with the finished text and with no other. Which
    // tone the unfinished text has is left open here.
    EXPECT_EQ(s.tone == EssaySummary::Tone::Right, c.text == done) << c.name;
  }
}

TEST(EssayAnswerWidgetModel, WholeBlockBelowTwoSectionsTitledSectionsAbove) {
  EssayAnswerWidgetModel model;
  // One marked section is shown whole, marker included.
  model.setContent(2, QStringLiteral("说明【问题1】甲【问题2】 "));
  EXPECT_FALSE(model.splitIntoSections());
  EXPECT_EQ(model.wholeHtml(), QStringLiteral("说明【问题1】甲【问题2】 "));
  EXPECT_TRUE(model.sections().isEmpty());
  EXPECT_EQ(model.leadingHtml(), QString());

  // Sections come sorted by label, not in text order. 【问题】 has no number, so it is no marker and
  // stays in the body of section 1.
  model.setContent(3, QStringLiteral("<p>要点：</p>【问题2】乙【问题1】甲【问题】丙"));
  ASSERT_TRUE(model.splitIntoSections());
  EXPECT_EQ(model.leadingHtml(), QStringLiteral("<p>要点：</p>")) << "the introduction is shown, not dropped";
  const QVariantList sections = model.sections();
  // An assertion that ends the test, since the lines below index into the list.
  ASSERT_EQ(sections.size(), 2);
  EXPECT_EQ(sections[0].toMap().value("title").toString(), QStringLiteral("问题 1 参考答案："));
  EXPECT_EQ(sections[0].toMap().value("html").toString(), QStringLiteral("甲【问题】丙"));
  EXPECT_EQ(sections[1].toMap().value("title").toString(), QStringLiteral("问题 2 参考答案："));
}

TEST(EssayAnswerWidgetModel, TheSummaryFollowsAnswersAndMode) {
  EssayAnswerWidgetModel model;
  QSignalSpy summary(&model, &EssayAnswerWidgetModel::summaryChanged);
  model.setContent(3, QStringLiteral("【问题1】甲"));
  model.setAnswers(marks({true, std::nullopt, false}));
  EXPECT_EQ(model.summaryText(), QStringLiteral("已标记 2/3 个问题，请继续标记剩余问题"));
  EXPECT_EQ(model.summaryTone(), QStringLiteral("pending"));

  // Outside self-marking the summary judges completion. All three texts are filled in, so the tone
  // is "right" although one answer is unmarked and one is marked wrong.
  model.setSelfMarking(false);
  EXPECT_EQ(model.summaryText(), QStringLiteral("主观题已提交，按完成度计入每日打卡"));
  EXPECT_EQ(model.summaryTone(), QStringLiteral("right"));

  // The count so far is the baseline, because the earlier setters may already have signalled.
  const int before = summary.size();
  model.setAnswers(marks({true, std::nullopt, false}));
  EXPECT_EQ(summary.size(), before) << "the same answers change nothing";
  model.setAnswers(marks({true, std::nullopt, std::nullopt}));
  EXPECT_EQ(model.summaryText(), QStringLiteral("主观题已提交，按完成度计入每日打卡")) << "complete, marked or not";
  // Three sub-questions and no answers: the list is shorter than the number set with the content.
  model.setAnswers({});
  EXPECT_EQ(model.summaryTone(), QStringLiteral("incomplete"));
}

TEST(EssayAnswerWidgetModel, StylesScaleWithTheFontMultiple) {
  EssayAnswerWidgetModel model;
  model.setFontMultiple(1.2);
  // 18 px is a base of 15 times 1.2. The line height is a ratio to the font size and is therefore
  // not multiplied as well.
  EXPECT_TRUE(model.styles().value("body").toString().contains(QStringLiteral("font-size: 18px")));
  EXPECT_TRUE(model.styles().value("body").toString().contains(QStringLiteral("line-height: 1.5")));
}

}  // namespace
}  // namespace pellbrook
