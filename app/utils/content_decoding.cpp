/*
 * Recovers question text that may be stored as Base64 and reduces HTML or Markdown to a single
 * line of plain text. decodeQuestionContent gives back its input unchanged when a test fails, so
 * text that was never encoded passes through. Both plain-text functions start from it, then remove
 * markup, and finally decode entities and collapse whitespace. Tags go before entities are
 * decoded, so an escaped less-than sign ends up as text and is not taken for the start of a tag.
 */
#include "utils/content_decoding.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace pellbrook {
namespace {

using RX = QRegularExpression;

// The key is the literal's address, and the options are not part of it, so a pattern must be used
// with the same options each time. Each thread has its own cache and needs no lock. References to
// the entries stay valid while the map grows.
const RX& rx(const char* pattern, RX::PatternOptions options = RX::NoPatternOption) {
  // Callers pass literals; one compiled pattern each for the process.
  thread_local std::unordered_map<const char*, RX> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    it = cache.emplace(pattern, RX(QString::fromUtf8(pattern), options | RX::UseUnicodePropertiesOption)).first;
  }
  return it->second;
}

// Counts as readable: tab, line feed, carriage return, printable ASCII, Latin letters with
// accents, Greek, general and CJK punctuation, CJK ideographs and full-width forms. Emoji and the
// replacement character U+FFFD fall outside.
bool acceptable(char32_t cp) {
  if (cp == 9 || cp == 10 || cp == 13) return true;
  return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x24F) || (cp >= 0x370 && cp <= 0x3FF) ||
         (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x3400 && cp <= 0x9FFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

QString namedEntity(const QString& name) {
  static const QHash<QString, QString> table = {
      {QStringLiteral("nbsp"), QStringLiteral(" ")},     {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},     {QStringLiteral("amp"), QStringLiteral("&")},
      {QStringLiteral("lt"), QStringLiteral("<")},       {QStringLiteral("gt"), QStringLiteral(">")},
      {QStringLiteral("ldquo"), QStringLiteral("“")},    {QStringLiteral("rdquo"), QStringLiteral("”")},
      {QStringLiteral("lsquo"), QStringLiteral("‘")},    {QStringLiteral("rsquo"), QStringLiteral("’")},
      {QStringLiteral("ndash"), QStringLiteral("–")},    {QStringLiteral("mdash"), QStringLiteral("—")},
      {QStringLiteral("hellip"), QStringLiteral("…")},   {QStringLiteral("middot"), QStringLiteral("·")},
      {QStringLiteral("bull"), QStringLiteral("•")},
  };
  // Names are matched without regard to case. An unknown name gives a null string, which
  // replaceEntities tells apart from a real replacement.
  return table.value(name.toLower());
}

// One pass of entity replacement.
QString replaceEntities(const QString& s) {
  static const char* pattern = R"(&(#(?:[xX][0-9A-Fa-f]+|\d+)|[A-Za-z][A-Za-z0-9]+);)";
  QString out;
  out.reserve(s.size());
  qsizetype last = 0;
  auto it = rx(pattern).globalMatch(s);
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(s).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    const QString entity = m.captured(1);
    QString replacement;
    if (entity.startsWith(QLatin1Char('#'))) {
      bool ok = false;
      // The hexadecimal form needs at least one digit after the x. Both #x41 and #65 give the
      // value 65, the letter A.
      const bool hex = entity.size() >= 3 && (entity[1] == QLatin1Char('x') || entity[1] == QLatin1Char('X'));
      const qlonglong value = hex ? entity.mid(2).toLongLong(&ok, 16) : entity.mid(1).toLongLong(&ok, 10);
      // Surrogates, values beyond the Unicode range and numbers too long for the integer type
      // leave the replacement null.
      if (ok && value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
        const char32_t cp = static_cast<char32_t>(value);
        replacement = QString::fromUcs4(&cp, 1);
      }
    } else {
      replacement = namedEntity(entity);
    }
    // Null means not recognised: the entity is copied as it was written, so no text is lost.
    out += replacement.isNull() ? m.captured(0) : replacement;
  }
  out += QStringView(s).mid(last);
  return out;
}

QString stripTags(QString s) {
  // A space takes the tag's place, so words parted only by a tag do not run together.
  // normalizePlainText later collapses the surplus.
  s.replace(rx(R"(</?(?:p|div|li|br|h[1-6])[^>]*>)", RX::CaseInsensitiveOption), QStringLiteral(" "));
  s.replace(rx(R"(<[^>]*>)"), QStringLiteral(" "));
  return s;
}

}  // namespace

namespace content_decoding {

// The patterns below are single character classes: plain loops match them
// exactly and cost far less than the regular expression engine on every row.
// Like "$" they let one line break end the text.

static QStringView withoutFinalLineBreak(const QString& s) {
  return s.endsWith(u'\n') ? QStringView(s).chopped(1) : QStringView(s);
}

static bool isBase64Letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// ^[A-Za-z0-9+/]+={0,2}$ with a length that is a multiple of 4.
bool looksLikeBase64Candidate(const QString& s) {
  if (s.isEmpty() || s.size() % 4 != 0) return false;
  const QStringView body = withoutFinalLineBreak(s);
  // Counts back over the padding: QUJDRA== goes from 8 to 6, and two signs are allowed. A text of
  // padding alone leaves no letters and is refused.
  qsizetype letters = body.size();
  while (letters > 0 && body[letters - 1] == u'=') --letters;
  if (letters == 0 || body.size() - letters > 2) return false;
  for (qsizetype i = 0; i < letters; ++i) {
    if (!isBase64Letter(body[i].unicode())) return false;
  }
  return true;
}

bool isReadableText(const QString& s) {
  if (s.isEmpty()) return false;
  qsizetype total = 0;
  qsizetype bad = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t cp = s[i].unicode();
    // A surrogate pair counts as one character. A lone surrogate keeps its own value, which is
    // outside the accepted ranges, and so counts as bad.
    if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
      ++i;
    }
    ++total;
    if (!acceptable(cp)) ++bad;
  }
  // At most a fifth may be bad, tested without division: of 10 characters, 2 bad ones give 10 and
  // pass, 3 give 15 and fail.
  return bad * 5 <= total;
}

// ^[A-Za-z0-9 .,_\-:/()&+'%"]+$
bool looksLikePlainAsciiText(const QString& s) {
  const QStringView body = withoutFinalLineBreak(s);
  if (body.isEmpty()) return false;
  for (const QChar ch : body) {
    const char16_t c = ch.unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) continue;
    switch (c) {
      case u' ': case u'.': case u',': case u'_': case u'-': case u':': case u'/': case u'(': case u')':
      case u'&': case u'+': case u'\'': case u'%': case u'"': continue;
      default: return false;
    }
  }
  return true;
}

// [\x{3400}-\x{9FFF}\x{F900}-\x{FAFF}]: all in the basic plane, so UTF-16 units suffice.
bool containsCjk(const QString& s) {
  for (const QChar ch : s) {
    const char16_t c = ch.unicode();
    if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  }
  return false;
}

bool containsHtml(const QString& s) { return s.contains(QLatin1Char('<')) && s.contains(QLatin1Char('>')); }

// Guards ordinary words that happen to be valid Base64. Input with padding is not plain ASCII text
// by the test used here, so its decoded form is taken unless blank. For input that does look
// plain, the decoded text must be plain ASCII too, contain CJK, or hold both angle brackets. QUJD
// gives ABC, which is plain, so the decoded form is used.
bool shouldKeepOriginal(const QString& input, const QString& decoded) {
  const QString in = input.trimmed();
  const QString out = decoded.trimmed();
  if (out.isEmpty()) return true;
  if (!looksLikePlainAsciiText(in)) return false;
  if (looksLikePlainAsciiText(out)) return false;
  return !containsCjk(out) && !containsHtml(out);
}

QString decodeHtmlEntities(const QString& s) {
  QString current = s;
  // Two passes undo text that was escaped twice: the first turns the escaped ampersand back into
  // one, which completes an entity for the second. Text escaped three times keeps one level.
  for (int pass = 0; pass < 2; ++pass) {
    QString next = replaceEntities(current);
    if (next == current) break;
    current = std::move(next);
  }
  return current;
}

QString normalizePlainText(const QString& s) {
  // Entities are decoded first so that spaces they stand for are collapsed and trimmed as well.
  QString t = decodeHtmlEntities(s);
  t.replace(rx(R"(\s+)"), QStringLiteral(" "));
  return t.trimmed();
}

}  // namespace content_decoding

QString decodeQuestionContent(const QString& text) {
  using namespace content_decoding;
  if (text.isEmpty()) return QString();
  // Fast refusal without regular expressions: most stored text (JSON options,
  // HTML) has a character that Base64 never holds.
  bool ascii = true;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (!isBase64Letter(c) && c != u'=' && !ch.isSpace()) return text;
    ascii = ascii && c < 0x80;
  }
  QString candidate = text;
  if (ascii) {
    // ASCII blanks are exactly what \s matches among ASCII characters.
    const auto blank = [](QChar ch) { return ch.isSpace(); };
    // Without a blank the candidate is left alone and goes on sharing the text's data, which saves
    // a copy.
    if (std::any_of(text.cbegin(), text.cend(), blank)) candidate.removeIf(blank);
  } else {
    // The non-ASCII characters that get this far are spaces, such as the ideographic space U+3000.
    // One that the pattern did not match would fail the candidate test below.
    candidate.remove(rx(R"(\s)"));
  }
  if (!looksLikeBase64Candidate(candidate)) return text;
  // The candidate is pure ASCII by now, so toLatin1 loses nothing. The abort option makes
  // malformed input fail instead of being skipped over.
  const auto bytes = QByteArray::fromBase64Encoding(candidate.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) return text;
  // The bytes are the whole text, so a character cut short at the end has to count as an error and
  // not wait for more input. Stateless decoding does that.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(*bytes);
  // Many ordinary words stop here. The word test is a valid candidate, but it decodes to the bytes
  // B5 EB 2D, and B5 cannot begin a UTF-8 character, so the word is kept.
  if (decoder.hasError()) return text;
  if (isReadableText(decoded) && !shouldKeepOriginal(text, decoded)) return decoded;
  return text;
}

QString questionContentToPlainText(const QString& text) {
  return content_decoding::normalizePlainText(stripTags(decodeQuestionContent(text)));
}

QString markdownContentToPlainText(const QString& text) {
  QString s = decodeQuestionContent(text);
  // Removes bare image markers such as !image-fig1.png together with the name.
  s.replace(rx(R"(!\s*(?:image|img)[-_:\s]+[A-Za-z0-9_.-]+)", RX::CaseInsensitiveOption), QStringLiteral(" "));
  // Images must go before links: the link pattern would otherwise match all but the exclamation
  // mark and leave that and the alternative text behind.
  s.replace(rx(R"(!\[[^\]]*\]\([^)]*\))"), QStringLiteral(" "));
  s.replace(rx(R"(\[([^\]]+)\]\([^)]*\))"), QStringLiteral("\\1"));
  s.remove(rx(R"(^\s{0,3}#{1,6}\s*)", RX::MultilineOption));
  // A single asterisk or underscore stays, so 2*3 is unchanged.
  s.remove(rx(R"((\*\*|__|`|~~))"));
  // Whitespace must follow the marker: "3. Name" loses its number, while 3.14 at the start of a
  // line is kept. The line breaks this rule relies on are collapsed only in the last step.
  s.replace(rx(R"(^\s*(?:[-*+]|\d+[.)])\s+)", RX::MultilineOption), QStringLiteral(" "));
  return content_decoding::normalizePlainText(stripTags(s));
}

}  // namespace pellbrook
