#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/models/question_bank_models.h"
#include "ui/theme/app_theme.h"

namespace pellbrook::search {

// The search terms the page remembers, newest first.
inline constexpr int kHistoryLimit = 10;
inline const QString kHistoryKey = QStringLiteral("searchHistory");

// A term as the search uses it: trimmed, then percent-escapes decoded as a
// URI component in UTF-8 (a%20b is "a b", a plus sign stays). A text that
// does not decode that way (a character outside ASCII, a % without two
// hexadecimal digits, escapes that are not UTF-8) is used trimmed as it is.
QString normalizeSearchTerm(const QString& term);

// The history read from its stored text: the array's texts normalised, empty
// ones and repeats dropped, at most kHistoryLimit. None when the text is empty,
// not JSON or not an array (then the stored text is left as it is).
std::optional<QStringList> historyFromStored(const QString& stored);
// The stored form of a history: a JSON array of texts.
QString storedHistory(const QStringList& history);
// `term` put in front of `history` (both normalised; empty ones and repeats
// dropped, first occurrence kept; at most kHistoryLimit). `history` unchanged
// when the term is empty.
QStringList historyWithTerm(const QString& term, const QStringList& history);

// The blanks of one multi-blank question are stored as questions of their
// own whose titles differ only in a marker such as (第2空). The key joins the
// questions of one stem: subject, paper, chapter and the title without its
// markers as plain text. None when the title has no marker or nothing else.
std::optional<QString> multiBlankGroupKey(const Question& question);

// One result of the search: a question, or the questions of one multi-blank
// stem in row order.
struct SearchResultGroup {
  std::vector<Question> questions;  // never empty
  bool isMultiBlank = false;
  const Question& question() const { return questions.front(); }
};

// The rows as results: each multi-blank stem folded into the group that
// stands where its first row stood; every other row a result of its own.
std::vector<SearchResultGroup> groupSearchResults(std::vector<Question> rows);

// A result's title: its first question's title without blank markers, as one
// line of plain text; a multi-blank group says so and how many blanks it has.
QString searchResultTitle(const SearchResultGroup& group);

// Where `keyword` occurs in `text`, left to right, without overlaps, letters
// compared in lower case (code point by code point, so a range always starts
// and ends between whole characters of `text`). None for an empty keyword.
struct TextRange {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const TextRange&) const = default;
};
std::vector<TextRange> highlightRanges(const QString& text, const QString& keyword);
// `text` as styled text with the ranges bold in `color`; the rest escaped, plain.
QString highlightedStyledText(const QString& text, const QString& keyword, const QColor& color);

// The result's badge: "多空" for a multi-blank group, else questionBadgeText.
QString questionTypeLabel(const SearchResultGroup& group);
// The badge's tone: one hue per question type; multi-blank groups purple, unknown types grey.
MarkTone questionTypeTone(const SearchResultGroup& group);

}  // namespace pellbrook::search
