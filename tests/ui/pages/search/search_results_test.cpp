/*
 * Tests the plain functions behind the search page, with no database or model: cleaning a term,
 * reading and writing the history, folding the blanks of one stem, and the title, highlight and
 * badge of a result. Most tests are tables of input and expected output, so a new edge case is
 * usually one more row. titled() builds the questions for the grouping and badge tests. The groups
 * made from them then go to the functions that word a result.
 */
#include "ui/pages/search/search_results.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace pellbrook::search {
namespace {

// A null paper or chapter is left unset rather than set to an empty text. No right answer is set
// here, so a test that needs one adds it to the returned question.
Question titled(const char* id, const char* title, const char* paper = "p1", const char* chapter = "c1",
                qint64 type = 0) {
  Question q;
  q.setId(QString::fromLatin1(id));
  q.setTitle(QString::fromUtf8(title));
  q.setSubjectid(QStringLiteral("s1"));
  if (paper) q.setTestpaperid(QString::fromLatin1(paper));
  if (chapter) q.setChapterid(QString::fromLatin1(chapter));
  q.setType(type);
  return q;
}

TEST(SearchTermTest, TermsAreTrimmedAndDecodedWhenTheyDecode) {
  struct Case {
    const char* raw;
    const char* normalized;
  };
  // Blanks are trimmed first, then the whole term is decoded or, if that fails, kept as typed. A
  // plus sign does not become a blank. An escape that decodes to a blank at the end keeps it,
  // since trimming is over by then.
  const Case cases[] = {
      {"  SQL  ", "SQL"},
      {"\tSQL\n", "SQL"},
      {"   ", ""},
      {"", ""},
      {"a%20b", "a b"},
      {"a+b", "a+b"},
      {"%25", "%"},
      {"%E6%95%B0%E6%8D%AE", "数据"},
      {"100%", "100%"},        // a % without two digits: as typed
      {"50%off", "50%off"},    // "of" is not hexadecimal
      {"%2", "%2"},
      {"%C3%28", "%C3%28"},    // not UTF-8
      {"数据库", "数据库"},     // outside ASCII: as typed
      {"数据%20库", "数据%20库"},
      {" a%20 ", "a "},        // trimmed before decoding, not after
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalizeSearchTerm(QString::fromUtf8(c.raw)), QString::fromUtf8(c.normalized)) << c.raw;
  }
}

TEST(SearchHistoryTest, TheStoredHistoryIsReadCleanedAndWrittenBack) {
  // No value means the stored text could not be used as a history; an empty list means a valid
  // history without terms. The search model needs the difference, because it leaves unusable text
  // in the store.
  EXPECT_EQ(historyFromStored(QString()), std::nullopt);
  EXPECT_EQ(historyFromStored(QStringLiteral("not json")), std::nullopt);
  EXPECT_EQ(historyFromStored(QStringLiteral("{\"a\":1}")), std::nullopt);
  EXPECT_EQ(historyFromStored(QStringLiteral("[]")), QStringList{});
  EXPECT_EQ(historyFromStored(QString::fromUtf8(R"(["  SQL  ", "", 3, "SQL", "网络", null])")),
            (QStringList{"SQL", "网络"}));
  QStringList twelve;
  for (int i = 0; i < 12; ++i) twelve << QStringLiteral("t%1").arg(i);
  // Twelve terms are written and read back, and only the allowed number returns.
  EXPECT_EQ(historyFromStored(storedHistory(twelve))->size(), kHistoryLimit);
  EXPECT_EQ(storedHistory({QStringLiteral("SQL"), QStringLiteral("网络")}), QString::fromUtf8(R"(["SQL","网络"])"));
  EXPECT_EQ(storedHistory({}), QStringLiteral("[]"));
}

TEST(SearchHistoryTest, ATermGoesToTheFrontOnceAndTheOldestFallsOut) {
  QStringList ten;
  for (int i = 0; i < 10; ++i) ten << QStringLiteral("t%1").arg(i);
  // Ten terms are the limit, so the new one in front pushes out t9 at the end.
  const QStringList eleven = historyWithTerm(QStringLiteral("new"), ten);
  EXPECT_EQ(eleven.size(), 10);
  EXPECT_EQ(eleven.front(), QStringLiteral("new"));
  EXPECT_FALSE(eleven.contains(QStringLiteral("t9")));
  // The term is trimmed before it is compared, so t3 moves from the fourth place to the front
  // instead of appearing twice. The others keep their order.
  EXPECT_EQ(historyWithTerm(QStringLiteral(" t3 "), ten).mid(0, 5),
            (QStringList{"t3", "t0", "t1", "t2", "t4"}));
  EXPECT_EQ(historyWithTerm(QStringLiteral(" t3 "), ten).size(), 10);
  EXPECT_EQ(historyWithTerm(QStringLiteral("   "), ten), ten);
  // The escape decodes to a term already in the list, and the blank entry is dropped, which leaves
  // one.
  EXPECT_EQ(historyWithTerm(QStringLiteral("a%20b"), {QStringLiteral("a b"), QStringLiteral("  ")}),
            QStringList{"a b"});
}

TEST(MultiBlankKeyTest, MarkersAreFoundBareOrWrappedAndTheStemKeysTheGroup) {
  struct Case {
    const char* title;
    std::optional<const char*> key;
  };
  // The key is subject, paper, chapter and stem, joined by bars. The stem is the title without
  // tags and marker and with runs of blanks made one, so differently formatted blanks of one
  // question get the same key. No value means the question is never folded.
  const Case cases[] = {
      {"表的(第1空)是什么", "s1|p1|c1|表的是什么"},
      {"表的( 第 12 空 )是什么", "s1|p1|c1|表的是什么"},
      {"<p>表的<u>(第2空)</u>是什么</p>", "s1|p1|c1|表的是什么"},
      {"表的 (第1空)  是   什么 ", "s1|p1|c1|表的 是 什么"},
      {"(第1空)", std::nullopt},            // nothing but the marker
      {"<b>(第3空)</b>", std::nullopt},
      {"表的是什么", std::nullopt},          // no marker
      {"表的（第1空）是什么", std::nullopt},  // full-width brackets are no marker
      {"表的(第一空)是什么", std::nullopt},   // the number is in digits
  };
  for (const auto& c : cases) {
    const auto key = multiBlankGroupKey(titled("q", c.title));
    if (c.key) {
      EXPECT_EQ(key, QString::fromUtf8(*c.key)) << c.title;
    } else {
      EXPECT_EQ(key, std::nullopt) << c.title;
    }
  }
  // Paper and chapter are part of the key; a missing one counts as empty.
  EXPECT_EQ(multiBlankGroupKey(titled("q", "表(第1空)", nullptr, nullptr)), QStringLiteral("s1|||表"));
  // The stems are equal and the blank's number is not in the key, so only the chapter keeps these
  // two apart.
  EXPECT_NE(multiBlankGroupKey(titled("a", "表(第1空)", "p1", "c1")),
            multiBlankGroupKey(titled("b", "表(第2空)", "p1", "c2")));
}

TEST(SearchGroupingTest, BlanksOfOneStemFoldWhereTheFirstStood) {
  // a1 and a2 share a key although x stands between them. a3 has the same stem in another chapter,
  // and m is a marker without a stem, so both stay alone.
  std::vector<Question> rows{titled("a1", "表的(第1空)是什么"), titled("x", "单独的题", "p1", "c1", 2),
                             titled("a2", "表的(第2空)是什么"), titled("b1", "图的(第1空)"),
                             titled("a3", "表的(第3空)是什么", "p1", "c9"), titled("m", "(第1空)")};
  const auto groups = groupSearchResults(std::move(rows));
  ASSERT_EQ(groups.size(), 5u);
  QStringList shape;
  for (const auto& g : groups) {
    QStringList ids;
    for (const auto& q : g.questions) ids << q.id();
    // The star marks a multi-blank group. b1 and a3 get it with a single blank each, so the mark
    // depends on the marker and not on the group's size.
    shape << ids.join(QLatin1Char('+')) + (g.isMultiBlank ? QStringLiteral("*") : QString());
  }
  EXPECT_EQ(shape, (QStringList{"a1+a2*", "x", "b1*", "a3*", "m"}));
  EXPECT_EQ(searchResultTitle(groups[0]), QStringLiteral("表的是什么（多空题，共2空）"));
  EXPECT_EQ(searchResultTitle(groups[1]), QStringLiteral("单独的题"));
  // With just one blank found, the title leaves out the count.
  EXPECT_EQ(searchResultTitle(groups[2]), QStringLiteral("图的（多空题）"));
  // The marker is taken out of an ungrouped title too, which leaves m with no text.
  EXPECT_EQ(searchResultTitle(groups[4]), QString());
  EXPECT_EQ(questionTypeLabel(groups[0]), QStringLiteral("多空"));
  EXPECT_EQ(questionTypeLabel(groups[1]), QStringLiteral("论文题"));
}

TEST(SearchGroupingTest, TitlesAreDecodedPlainAndOnOneLine) {
  const QString html = QStringLiteral("<p>十进制数 5 的<br/>二进制&nbsp;表示</p>");
  SearchResultGroup stored{{titled("q", html.toUtf8().constData())}, false};
  // The same title in Base64 has to read alike, so stored titles may come in either form. The
  // temporary byte array lives until the end of this statement, and titled() has copied its text
  // by then.
  SearchResultGroup encoded{{titled("q", html.toUtf8().toBase64().constData())}, false};
  EXPECT_EQ(searchResultTitle(stored), QStringLiteral("十进制数 5 的 二进制 表示"));
  EXPECT_EQ(searchResultTitle(encoded), searchResultTitle(stored));
}

TEST(SearchHighlightTest, RangesFoldLetterCaseAndNeverOverlap) {
  struct Case {
    const char* text;
    const char* keyword;
    std::vector<TextRange> ranges;
  };
  // A range is a start and a length in UTF-16 units. An emoji takes two, so in the row with two
  // emoji the first match starts at 2 and the second at 2 + 3 + 2 = 7. The search goes on behind
  // each match, so "aaaa" holds "aa" twice and "aaa" once.
  const Case cases[] = {
      {"SQL 与 sql", "sql", {{0, 3}, {6, 3}}},
      {"SQL 与 sql", "SqL", {{0, 3}, {6, 3}}},
      {"aaaa", "aa", {{0, 2}, {2, 2}}},
      {"aaa", "aa", {{0, 2}}},
      {"数据库与数据", "数据", {{0, 2}, {4, 2}}},
      {"ÉCOLE école", "école", {{0, 5}, {6, 5}}},  // letters beyond ASCII fold too
      {"😀SQL😀sql", "sql", {{2, 3}, {7, 3}}},     // ranges fall between whole characters
      {"😀😀", "😀", {{0, 2}, {2, 2}}},
      {"İstanbul", "i", {}},                      // a letter whose lower case is two characters stays as it is
      {"İstanbul", "İ", {{0, 1}}},
      {"abc", "", {}},
      {"", "abc", {}},
      {"ab", "abc", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(highlightRanges(QString::fromUtf8(c.text), QString::fromUtf8(c.keyword)), c.ranges)
        << c.text << " / " << c.keyword;
  }
}

TEST(SearchHighlightTest, StyledTextMarksTheRangesAndEscapesTheRest) {
  const QColor gold(0xD4, 0xA0, 0x17);
  // The title's own angle brackets and ampersand are escaped, so only the tags added for the
  // highlight act as markup.
  EXPECT_EQ(highlightedStyledText(QStringLiteral("a<b>&SQL"), QStringLiteral("sql"), gold),
            QStringLiteral("a&lt;b&gt;&amp;<b><font color=\"#d4a017\">SQL</font></b>"));
  // An empty keyword marks nothing, but the text is still escaped.
  EXPECT_EQ(highlightedStyledText(QStringLiteral("<i>"), QString(), gold), QStringLiteral("&lt;i&gt;"));
}

TEST(SearchBadgeTest, EachTypeHasItsLabelAndTone) {
  struct Case {
    qint64 type;
    bool multi;
    const char* label;
    MarkTone tone;
  };
  // Types 3 to 5 have a tone of their own but share the label for unknown types; 9 and -1 fall
  // back to grey. In the last row the multi-blank flag overrides both the label and the tone of
  // type 0.
  const Case cases[] = {
      {0, false, "单选", MarkTone::Blue},     {1, false, "案例题", MarkTone::Orange}, {2, false, "论文题", MarkTone::Green},
      {3, false, "未知", MarkTone::Purple},   {4, false, "未知", MarkTone::Red},      {5, false, "未知", MarkTone::Teal},
      {9, false, "未知", MarkTone::Grey},     {-1, false, "未知", MarkTone::Grey},    {0, true, "多空", MarkTone::Purple},
  };
  for (const auto& c : cases) {
    const SearchResultGroup group{{titled("q", "题", "p1", "c1", c.type)}, c.multi};
    EXPECT_EQ(questionTypeLabel(group), QString::fromUtf8(c.label)) << c.type;
    EXPECT_EQ(questionTypeTone(group), c.tone) << c.type;
  }
}

// The badge follows the question's real type: a choice question says whether
// one key or several are right; case-analysis and essay questions are worded
// as everywhere else.
TEST(SearchBadgeTest, TheBadgeFollowsTheTypeAndTheRightKeys) {
  struct Case {
    qint64 type;
    const char* rightKeys;  // null: none stored
    const char* label;
  };
  // For type 0 the number of keys decides, and commas or blanks do not count as keys: "A,C" is two
  // and " B " is one. Without a stored key the label is single choice. Types 1 and 2 ignore the
  // keys.
  const Case cases[] = {
      {0, "A", "单选"},  {0, "AC", "多选"},  {0, "A,C", "多选"},  {0, "ABCD", "多选"}, {0, nullptr, "单选"},
      {0, " B ", "单选"}, {1, "AB", "案例题"}, {1, nullptr, "案例题"}, {2, nullptr, "论文题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << (c.rightKeys ? c.rightKeys : "null"));
    Question q = titled("q", "题", "p1", "c1", c.type);
    // A null row leaves the answer unset, which is not the same as storing an empty one.
    if (c.rightKeys) q.setRightanswer(QString::fromLatin1(c.rightKeys));
    EXPECT_EQ(questionTypeLabel(SearchResultGroup{{q}, false}), QString::fromUtf8(c.label));
  }
}

}  // namespace
}  // namespace pellbrook::search
