/*
 * Turns card content into display text in two independent ways. A key point's detail is cut into
 * pieces, tidied, and divided at its first colon into label and text where that fits. HTML is
 * reduced by a fixed series of regular expressions whose order matters, with character references
 * decoded once the tags are gone. The patterns are function-local statics built on first use, and
 * nothing else is kept between calls.
 */
#include "data/areas/must_study/must_study_card_text.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace pellbrook {
namespace {

// `\s` here means any white space, the ideographic space U+3000 included,
// which QRegularExpression matches only with Unicode properties on.
QRegularExpression unicodePattern(const QString& pattern, QRegularExpression::PatternOptions more = {}) {
  return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | more);
}

QString normalizeProse(QString text) {
  static const QRegularExpression kBlankRun(QStringLiteral("[ \\t]+"));
  // The lookarounds test the neighbouring characters without consuming them, so in "中 文 字" both
  // gaps go; a pattern that consumed 文 would miss the second. A space between Latin words stays,
  // already reduced to one by the blank-run replacement.
  static const QRegularExpression kBetweenHan =
      unicodePattern(QStringLiteral("(?<=[\\x{3400}-\\x{9FFF}])\\s+(?=[\\x{3400}-\\x{9FFF}])"));
  static const QRegularExpression kBeforeClosing = unicodePattern(QStringLiteral("\\s+(?=[，。；：、！？）)])"));
  static const QRegularExpression kBeforeOpening = unicodePattern(QStringLiteral("\\s+(?=[（(])"));
  static const QRegularExpression kAfterOpening = unicodePattern(QStringLiteral("(?<=[（(])\\s+"));
  text.replace(kBlankRun, QStringLiteral(" "));
  for (const QRegularExpression* gap : {&kBetweenHan, &kBeforeClosing, &kBeforeOpening, &kAfterOpening}) {
    text.remove(*gap);
  }
  return text.trimmed();
}

struct NamedReference {
  const char* name;
  char16_t character;
};

// Names are in lower case because the lookup lowers the body first. A non-breaking space becomes a
// plain one, so the later clean-up before line breaks removes it too.
constexpr std::array<NamedReference, 14> kNamedReferences{{
    {"nbsp", u' '},
    {"lt", u'<'},
    {"gt", u'>'},
    {"amp", u'&'},
    {"quot", u'"'},
    {"apos", u'\''},
    {"ldquo", u'\u201C'},
    {"rdquo", u'\u201D'},
    {"lsquo", u'\u2018'},
    {"rsquo", u'\u2019'},
    {"ndash", u'\u2013'},
    {"mdash", u'\u2014'},
    {"hellip", u'\u2026'},
    {"middot", u'\u00B7'},
}};

// The character a reference's body ("#x4E2D", "#20013", "amp") stands for;
// none for an unknown name or a value that is no character (a surrogate, too large).
std::optional<QString> referencedCharacter(const QString& body) {
  if (body.startsWith(QLatin1Char('#'))) {
    const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
    bool ok = false;
    // "#x4E2D" is read from offset 2 in base 16 and "#20013" from offset 1 in base 10; both give
    // 20013. A number too large for 64 bits clears `ok` and is refused as well.
    const qulonglong value = QStringView(body).mid(hex ? 2 : 1).toULongLong(&ok, hex ? 16 : 10);
    if (!ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    const char32_t code = static_cast<char32_t>(value);
    return QString::fromUcs4(&code, 1);
  }
  const QString name = body.toLower();
  for (const NamedReference& reference : kNamedReferences) {
    if (name == QLatin1String(reference.name)) return QString(QChar(reference.character));
  }
  return std::nullopt;
}

// One pass over the text; `changed` tells whether any reference was replaced.
QString decodeReferencesOnce(const QString& text, bool& changed) {
  // ASCII digits only: no Unicode properties here.
  static const QRegularExpression kReference(QStringLiteral("&(#(?:[xX][0-9A-Fa-f]+|\\d+)|[A-Za-z][A-Za-z0-9]+);"));
  QString decoded;
  qsizetype copiedUpTo = 0;
  auto matches = kReference.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const auto character = referencedCharacter(match.captured(1));
    // An unknown reference leaves copiedUpTo alone, so it is copied verbatim with the next stretch
    // of plain text.
    if (!character) continue;
    decoded.append(QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo));
    decoded.append(*character);
    copiedUpTo = match.capturedEnd();
    changed = true;
  }
  decoded.append(QStringView(text).mid(copiedUpTo));
  return decoded;
}

// Two passes at most: "&amp;lt;" becomes "<", "&amp;amp;lt;" only "&lt;".
QString decodeReferences(QString text) {
  for (int pass = 0; pass < 2; ++pass) {
    bool changed = false;
    text = decodeReferencesOnce(text, changed);
    if (!changed) break;
  }
  return text;
}

}  // namespace

std::vector<MustStudyDetailSegment> splitMustStudyDetail(const QString& detail) {
  static const QRegularExpression kSeparators(QStringLiteral("[\\n；]+"));
  // The label ends at the first colon: "时间：8:30" gives 时间 and 8:30. A heading over 24 characters,
  // or one with nothing after its colon, does not match and stays whole without a label.
  static const QRegularExpression kLabelled = unicodePattern(QStringLiteral("^([^：:]{1,24})\\s*[：:]\\s*(.+)$"));
  QString text = detail;
  // A "\r\n" pair becomes two line breaks, which the separator's + still takes as one cut.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  std::vector<MustStudyDetailSegment> segments;
  for (const QString& piece : text.split(kSeparators)) {
    QString prose = normalizeProse(piece);
    if (prose.isEmpty()) continue;
    const auto labelled = kLabelled.match(prose);
    if (labelled.hasMatch()) {
      segments.push_back({normalizeProse(labelled.captured(1)), normalizeProse(labelled.captured(2))});
    } else {
      segments.push_back({std::nullopt, std::move(prose)});
    }
  }
  return segments;
}

QString mustStudyHtmlToText(const QString& html) {
  using Option = QRegularExpression::PatternOption;
  static const QRegularExpression kScript =
      unicodePattern(QStringLiteral("<script[\\s\\S]*?</script>"), Option::CaseInsensitiveOption);
  static const QRegularExpression kStyle =
      unicodePattern(QStringLiteral("<style[\\s\\S]*?</style>"), Option::CaseInsensitiveOption);
  static const QRegularExpression kBreak = unicodePattern(QStringLiteral("<br\\s*/?>"), Option::CaseInsensitiveOption);
  static const QRegularExpression kBlockEnd(QStringLiteral("</(p|div|li)>"), Option::CaseInsensitiveOption);
  static const QRegularExpression kTag(QStringLiteral("<[^>]+>"));
  static const QRegularExpression kBlanksBeforeBreak(QStringLiteral("[ \\t]+\\n"));
  static const QRegularExpression kBlankLines(QStringLiteral("\\n{3,}"));
  QString text = html;
  // Scripts and styles go before the general tag pattern, which would remove only their tags and
  // leave their code as text.
  text.remove(kScript).remove(kStyle);
  text.replace(kBreak, QStringLiteral("\n")).replace(kBlockEnd, QStringLiteral("\n"));
  text.remove(kTag);
  // Decoding follows tag removal, so escaped angle brackets survive as visible characters and are
  // not taken for a tag.
  text = decodeReferences(std::move(text));
  // Blanks before breaks go first: "a\n \n \nb" then has three adjacent breaks, which the second
  // pattern cuts to two.
  text.replace(kBlanksBeforeBreak, QStringLiteral("\n")).replace(kBlankLines, QStringLiteral("\n\n"));
  return text.trimmed();
}

}  // namespace pellbrook
