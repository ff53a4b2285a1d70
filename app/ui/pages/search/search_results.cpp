/*
 * Holds the rules of the local search as functions without page state: cleaning a term, reading
 * and writing the history, folding blanks into groups, and marking the keyword in a title. Titles
 * are decoded and stripped of their markers in one way for both the group key and the shown text,
 * so questions that fold together share one stem. Highlighting works on code points but reports
 * positions in the original string.
 */
#include "ui/pages/search/search_results.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/json/json.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"

namespace pellbrook::search {
namespace {

// A blank marker such as (第2空), blanks allowed around each part, bare or
// wrapped in one element. Digits are ASCII ones; blanks are any white space.
const QRegularExpression& markerPattern() {
  // Two forms: a marker inside an element goes together with its tags, so <b>(第2空)</b> leaves
  // nothing behind, and a bare marker goes alone. The Unicode option lets \s match the full-width
  // space as well.
  static const QRegularExpression pattern(
      QStringLiteral(R"(<[^>]*>\s*\(\s*第\s*[0-9]+\s*空\s*\)\s*</[^>]+>|\(\s*第\s*[0-9]+\s*空\s*\))"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& whiteRun() {
  static const QRegularExpression pattern(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

QString collapsed(QString text) { return text.replace(whiteRun(), QStringLiteral(" ")).trimmed(); }

// Every marker holds 空: a title without it needs no pattern match.
bool hasMarker(const QString& text) { return text.contains(u'空') && text.contains(markerPattern()); }

// The title as shown: markers removed, plain text on one line.
QString stemOf(QString decoded, bool marked) {
  // Done before the conversion to plain text, as the pattern may need the tags around a marker.
  if (marked) decoded.remove(markerPattern());
  return collapsed(questionContentToPlainText(decoded.trimmed()));
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Strict percent-decoding: one bad part refuses the whole text, and the caller then keeps it as
// typed. Text beyond ASCII is refused as well, since it was not encoded. A plus sign stays a plus.
std::optional<QString> decodeUriComponent(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.unicode() > 0x7f) return std::nullopt;
    if (c != QLatin1Char('%')) {
      bytes += char(c.unicode());
      continue;
    }
    // An escape needs two more characters. In "100%" the sign is at index 3 of 4, so the text is
    // refused and stays "100%".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text.at(i + 1));
    const int low = hexValue(text.at(i + 2));
    if (high < 0 || low < 0) return std::nullopt;
    bytes += char(high * 16 + low);
    // Skips the two hex digits; the loop's own step passes the percent sign.
    i += 2;
  }
  // Stateless, so a sequence cut off at the end counts as an error and is not held back for a
  // later call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Storing the result in a QString runs the conversion, so hasError() has to be asked after this
  // line.
  QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) return std::nullopt;
  return decoded;
}

// Code points of `text` lower-cased one by one, with where each starts in `text`.
struct Folded {
  std::vector<char32_t> points;
  std::vector<qsizetype> starts;  // one more than points: the end
};

// Lower-casing point by point keeps one entry for each code point, so an index into points is also
// an index into starts. "A😀b" gives three points that start at 0, 1 and 3, and the end, 4.
Folded fold(const QString& text) {
  Folded f;
  f.points.reserve(size_t(text.size()));
  f.starts.reserve(size_t(text.size()) + 1);
  for (qsizetype i = 0; i < text.size();) {
    f.starts.push_back(i);
    char32_t point = text.at(i).unicode();
    qsizetype width = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      width = 2;
    }
    f.points.push_back(QChar::toLower(point));
    i += width;
  }
  // The end is stored too, so a match that reaches the last point still has a place to measure its
  // length to.
  f.starts.push_back(text.size());
  return f;
}

}  // namespace

QString normalizeSearchTerm(const QString& term) {
  const QString trimmed = term.trimmed();
  if (trimmed.isEmpty()) return {};
  return decodeUriComponent(trimmed).value_or(trimmed);
}

std::optional<QStringList> historyFromStored(const QString& stored) {
  // No value means there is no history to show, unlike "[]", which gives an empty list.
  if (stored.isEmpty()) return std::nullopt;
  // Broken JSON gives a discarded value here instead of an exception, and the array check below
  // refuses it.
  const Json parsed = Json::parse(toStd(stored), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return std::nullopt;
  QStringList terms;
  for (const Json& item : parsed) {
    if (!item.is_string()) continue;
    const QString term = normalizeSearchTerm(toQString(item.get<std::string>()));
    // Compared after normalising, so 题 and "%E9%A2%98" count as one term and the earlier entry
    // stays.
    if (term.isEmpty() || terms.contains(term)) continue;
    terms << term;
    if (terms.size() >= kHistoryLimit) break;
  }
  return terms;
}

QString storedHistory(const QStringList& history) {
  Json array = Json::array();
  for (const QString& term : history) array.push_back(toStd(term));
  return toQString(array.dump());
}

QStringList historyWithTerm(const QString& term, const QStringList& history) {
  const QString first = normalizeSearchTerm(term);
  if (first.isEmpty()) return history;
  // The new term leads and its older copy is skipped: "b" on [a, b, c] gives [b, a, c]. It counts
  // towards the limit, so a full history loses its last entry.
  QStringList terms{first};
  for (const QString& entry : history) {
    if (terms.size() >= kHistoryLimit) break;
    const QString normalized = normalizeSearchTerm(entry);
    if (normalized.isEmpty() || terms.contains(normalized)) continue;
    terms << normalized;
  }
  return terms;
}

std::optional<QString> multiBlankGroupKey(const Question& question) {
  QString text = decodeQuestionContent(question.title());
  if (!hasMarker(text)) return std::nullopt;
  const QString stem = stemOf(std::move(text), true);
  // A title made of nothing but markers gets no key; otherwise such questions would all fold
  // together within a chapter.
  if (stem.isEmpty()) return std::nullopt;
  // Questions fold only within the same subject, paper and chapter. A missing paper or chapter
  // stays as an empty part, so the others keep their places.
  return QStringList{question.subjectid(), question.testpaperid().value_or(QString()),
                     question.chapterid().value_or(QString()), stem}
      .join(QLatin1Char('|'));
}

std::vector<SearchResultGroup> groupSearchResults(std::vector<Question> rows) {
  std::vector<SearchResultGroup> groups;
  // Maps a key to an index, not to a pointer, because `groups` may move its elements as it grows.
  // Groups keep the order in which their first question appeared.
  QHash<QString, size_t> byKey;
  for (Question& row : rows) {
    const auto key = multiBlankGroupKey(row);
    if (!key) {
      groups.push_back(SearchResultGroup{{std::move(row)}, false});
      continue;
    }
    if (auto it = byKey.constFind(*key); it != byKey.constEnd()) {
      groups[*it].questions.push_back(std::move(row));
      continue;
    }
    // The size before the push is the index the new group is about to get.
    byKey.insert(*key, groups.size());
    // Flagged even with a single question: a marker shows it is one blank of several, though its
    // siblings were not found.
    groups.push_back(SearchResultGroup{{std::move(row)}, true});
  }
  return groups;
}

QString searchResultTitle(const SearchResultGroup& group) {
  QString text = decodeQuestionContent(group.question().title());
  const bool marked = hasMarker(text);
  const QString title = stemOf(std::move(text), marked);
  if (!group.isMultiBlank) return title;
  const auto count = group.questions.size();
  if (count < 2) return title + QStringLiteral("（多空题）");
  return title + QStringLiteral("（多空题，共%1空）").arg(count);
}

std::vector<TextRange> highlightRanges(const QString& text, const QString& keyword) {
  std::vector<TextRange> ranges;
  if (keyword.isEmpty()) return ranges;
  const Folded hay = fold(text);
  const Folded needle = fold(keyword);
  const size_t n = needle.points.size();
  if (n == 0 || hay.points.size() < n) return ranges;
  for (size_t i = 0; i + n <= hay.points.size();) {
    if (std::equal(needle.points.begin(), needle.points.end(), hay.points.begin() + qsizetype(i))) {
      // Turns point indexes back into string positions: "b" in "A😀b" matches at point 2, giving
      // start 3 and length 4 - 3 = 1.
      ranges.push_back(TextRange{hay.starts[i], hay.starts[i + n] - hay.starts[i]});
      // Goes on behind the match, so ranges rise and do not overlap: "aa" in "aaaa" gives two
      // ranges, not three.
      i += n;
    } else {
      ++i;
    }
  }
  return ranges;
}

QString highlightedStyledText(const QString& text, const QString& keyword, const QColor& color) {
  QString out;
  qsizetype at = 0;
  const QString open = QStringLiteral("<b><font color=\"%1\">").arg(color.name());
  // Ranges are found in the raw text and the pieces escaped afterwards, so the keyword "amp"
  // cannot match inside an escaped ampersand and the tags added here stay markup.
  for (const TextRange& r : highlightRanges(text, keyword)) {
    out += text.mid(at, r.start - at).toHtmlEscaped();
    out += open + text.mid(r.start, r.length).toHtmlEscaped() + QStringLiteral("</font></b>");
    at = r.start + r.length;
  }
  out += text.mid(at).toHtmlEscaped();
  return out;
}

QString questionTypeLabel(const SearchResultGroup& group) {
  if (group.isMultiBlank) return QStringLiteral("多空");
  return questionBadgeText(group.question());
}

MarkTone questionTypeTone(const SearchResultGroup& group) {
  static constexpr MarkTone kByType[] = {MarkTone::Blue,   MarkTone::Orange, MarkTone::Green,
                                         MarkTone::Purple, MarkTone::Red,    MarkTone::Teal};
  if (group.isMultiBlank) return MarkTone::Purple;
  const qint64 type = group.question().type();
  // Types 0 to 5 have a tone of their own; -1 or 6 would fall outside the table and become grey.
  return type >= 0 && type < qint64(std::size(kByType)) ? kByType[type] : MarkTone::Grey;
}

}  // namespace pellbrook::search
