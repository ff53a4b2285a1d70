/*
 * Cuts question HTML into text and image pieces and turns a style map into CSS for the text
 * pieces. A segmenter scans the markup once from left to right, copying text into a buffer and
 * keeping a stack of open elements. When a tag matches an extension and that extension yields a
 * segment, the buffered text is closed off as one piece, the segment follows it, and the open
 * elements start the next piece. The small parsers at the top read sizes and ratios from
 * attributes and inline styles, and answer with nothing when a text does not fit.
 */
#include "ui/widgets/common/question_html_extensions.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include "utils/content_decoding.h"

namespace pellbrook {

namespace question_html {

// Finiteness is tested apart from the range, because NaN fails both comparisons and would
// otherwise pass as a ratio.
std::optional<double> validAspectRatio(std::optional<double> ratio) {
  if (!ratio || !std::isfinite(*ratio) || *ratio < 0.05 || *ratio > 20.0) return std::nullopt;
  return ratio;
}

std::optional<double> parsePixelDimension(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The pattern is anchored at both ends, so "50%", "-3" and "2em" give nothing rather than their
  // leading digits. "0" does match and gives 0, so a caller that divides has to check for it.
  static const QRegularExpression pattern(QStringLiteral(R"(^([0-9]+(?:\.[0-9]+)?)\s*(?:px)?$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const auto match = pattern.match(text->trimmed());
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toDouble();
}

namespace {
std::optional<double> readReal(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}
}  // namespace

// Splits at "/": "16 / 9" gives 16 and 9, so about 1.78, while "2" is taken as the ratio itself.
// Three or more parts, or a part that is not a plain number such as "auto", give nothing.
std::optional<double> parseCssAspectRatio(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QStringList parts = text->split(QLatin1Char('/'));
  if (parts.size() == 1) return validAspectRatio(readReal(parts[0].trimmed()));
  if (parts.size() == 2) {
    const auto width = readReal(parts[0].trimmed());
    const auto height = readReal(parts[1].trimmed());
    // The height is checked before the division, so "4 / 0" ends as nothing. An infinite width
    // still gets through to validAspectRatio, which turns it down.
    if (width && height && *height > 0) return validAspectRatio(*width / *height);
  }
  return std::nullopt;
}

std::optional<QString> cssPropertyValue(const std::optional<QString>& style, const QString& name) {
  if (!style || style->trimmed().isEmpty()) return std::nullopt;
  for (const QString& declaration : style->split(QLatin1Char(';'))) {
    const int colon = declaration.indexOf(QLatin1Char(':'));
    // Skips pieces without a colon, such as the empty one after a final ";", and pieces with
    // nothing before it.
    if (colon <= 0) continue;
    // Only the first colon separates name from value, so a value with colons of its own stays
    // whole.
    if (declaration.left(colon).trimmed().toLower() == name) return declaration.mid(colon + 1).trimmed();
  }
  return std::nullopt;
}

}  // namespace question_html

using namespace question_html;

namespace {

// Keeps a missing attribute apart from an empty one: a bare `alt` is present with an empty value,
// while no `alt` at all gives nothing.
std::optional<QString> attribute(const HtmlAttributes& attributes, const QString& name) {
  auto it = attributes.constFind(name);
  return it == attributes.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Makes the image segment, or nothing when no usable source is left. The segmenter then drops the
// tag without cutting the text around it.
std::optional<QuestionHtmlSegment> buildImageSegment(const HtmlAttributes& attributes, QuestionImageForm form) {
  QString source;
  if (form == QuestionImageForm::Richer) {
    source = attribute(attributes, QStringLiteral("data-vip-src")).value_or(QString()).trimmed();
  }
  if (source.isEmpty()) source = attribute(attributes, QStringLiteral("src")).value_or(QString()).trimmed();
  if (source.isEmpty()) return std::nullopt;
  QuestionHtmlSegment segment;
  segment.kind = QuestionHtmlSegment::Kind::Image;
  segment.source = source;
  segment.alt = attribute(attributes, QStringLiteral("alt"));
  segment.declaredAspectRatio = questionImageDeclaredAspectRatio(attributes);
  return segment;
}

// Elements that have no end tag. They must stay off the stack of open elements, or a `<br>` would
// be closed with `</br>` at the next cut.
bool isVoidElement(const QString& name) {
  static const QSet<QString> kVoid = {
      QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
      QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
      QStringLiteral("link"), QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
      QStringLiteral("track"), QStringLiteral("wbr")};
  return kVoid.contains(name);
}

// Elements whose content is copied without looking for tags: a "<" in a script's comparison would
// otherwise be read as markup.
bool isRawTextElement(const QString& name) {
  return name == QLatin1String("script") || name == QLatin1String("style");
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isNameEnd(QChar c) { return c.isSpace() || c == u'>' || c == u'/'; }

struct StartTag {
  QString name;  // lower case
  HtmlAttributes attributes;
  bool selfClosing = false;
  qsizetype end = 0;  // index just past ">"
};

// Reads a start tag at `pos` (the "<"); nothing when the tag never closes.
std::optional<StartTag> readStartTag(const QString& html, qsizetype pos) {
  // The caller has already seen a letter after "<", so the name is never empty. Each pass of the
  // loop below reads one attribute, skips a lone "/", or ends the tag. Running out of text at any
  // point gives nothing, and the caller then keeps the "<" as text.
  const qsizetype n = html.size();
  qsizetype i = pos + 1;
  StartTag tag;
  while (i < n && !isNameEnd(html[i])) ++i;
  tag.name = html.mid(pos + 1, i - pos - 1).toLower();
  while (true) {
    while (i < n && html[i].isSpace()) ++i;
    if (i >= n) return std::nullopt;
    if (html[i] == u'>') {
      tag.end = i + 1;
      return tag;
    }
    if (html[i] == u'/') {
      ++i;
      if (i < n && html[i] == u'>') {
        tag.selfClosing = true;
        tag.end = i + 1;
        return tag;
      }
      continue;
    }
    const qsizetype nameStart = i;
    while (i < n && !html[i].isSpace() && html[i] != u'=' && html[i] != u'>' && html[i] != u'/') ++i;
    if (i == nameStart) ++i;  // a stray "=": skip it
    const QString name = html.mid(nameStart, i - nameStart).toLower();
    // A second index looks past the spaces for "=", so `width = "3"` is read as one attribute.
    // Without an "=", `i` stays at the end of the name and the attribute gets an empty value.
    qsizetype j = i;
    while (j < n && html[j].isSpace()) ++j;
    QString value;
    if (j < n && html[j] == u'=') {
      ++j;
      while (j < n && html[j].isSpace()) ++j;
      if (j >= n) return std::nullopt;
      if (html[j] == u'"' || html[j] == u'\'') {
        // Searches for the same quote character that opened the value, so a ">" or the other kind
        // of quote inside it does not end the tag: `alt="a > b"` is read whole.
        const qsizetype close = html.indexOf(html[j], j + 1);
        if (close < 0) return std::nullopt;
        value = content_decoding::decodeHtmlEntities(html.mid(j + 1, close - j - 1));
        i = close + 1;
      } else {
        // An unquoted value runs to a space or ">", and a "/" belongs to it. This keeps paths
        // whole, but in `<img src=a/b.png/>` the last "/" also becomes part of the value and the
        // tag does not count as self-closing.
        const qsizetype valueStart = j;
        while (j < n && !html[j].isSpace() && html[j] != u'>') ++j;
        value = content_decoding::decodeHtmlEntities(html.mid(valueStart, j - valueStart));
        i = j;
      }
    }
    // The first of repeated attributes counts.
    if (!name.isEmpty() && name != QLatin1String("=") && !tag.attributes.contains(name)) {
      tag.attributes.insert(name, value);
    }
  }
}

// One entry of the stack of open elements. Keeping the tag as written means its attributes, such
// as a style or an alignment, apply again in the piece after a cut.
struct OpenElement {
  QString name;
  QString startTag;  // as written, to open it again after a cut
};

// Decides whether a text piece is worth a view. A rule or a table counts even without text;
// otherwise the tags are removed and something other than white space must remain. A piece holding
// only `<br>` or `&nbsp;` is therefore dropped.
bool hasVisibleContent(const QString& fragment) {
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  static const QRegularExpression blockMarks(QStringLiteral("<(hr|table)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (fragment.contains(blockMarks)) return true;
  QString text = fragment;
  text.remove(tags);
  text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  text.replace(QStringLiteral("&#160;"), QStringLiteral(" "));
  return !text.trimmed().isEmpty();
}

// A cut leaves empty paragraphs at the ends of pieces ("<p></p>"): each
// would show as a blank line. Table cells keep their place.
void dropEmptyElements(QString& fragment) {
  static const QRegularExpression empty(
      QStringLiteral(R"(<(p|div|span|b|strong|i|em|u|font)(?:\s[^>]*)?>\s*</\1>)"),
      QRegularExpression::CaseInsensitiveOption);
  // Removing an inner element can leave its parent empty, so this repeats until the length stays
  // the same: `<div><p></p></div>` becomes `<div></div>`, then nothing, and one last pass finds no
  // more to remove.
  while (true) {
    const qsizetype before = fragment.size();
    fragment.remove(empty);
    if (fragment.size() == before) return;
  }
}

// Holds the state of one pass over one text. It keeps the extension list by reference, so the list
// must outlive it, and `run` moves the result out, so each text needs a new instance.
class Segmenter {
 public:
  explicit Segmenter(const HtmlExtensionList& extensions) : extensions_(extensions) {}

  QList<QuestionHtmlSegment> run(const QString& html) {
    const qsizetype n = html.size();
    qsizetype pos = 0;
    while (pos < n) {
      // Everything up to the next "<" is copied unchanged, entities included. Only readMarkup
      // decides what a "<" means, and it returns a position past `lt`, so the loop moves forward.
      const qsizetype lt = html.indexOf(u'<', pos);
      if (lt < 0) {
        current_ += QStringView(html).mid(pos);
        break;
      }
      current_ += QStringView(html).mid(pos, lt - pos);
      pos = readMarkup(html, lt);
    }
    flushText(/*closeOpen=*/true);
    return std::move(segments_);
  }

 private:
  // Handles the markup at `lt`; returns where reading goes on.
  qsizetype readMarkup(const QString& html, qsizetype lt) {
    const qsizetype n = html.size();
    const QStringView rest = QStringView(html).mid(lt);
    // Comments are tested before other "<!" markup because they may contain ">": for `<!-- a > b
    // -->` the general rule would stop too early and leave ` b -->` in the text. A comment that
    // never closes takes the rest of the text with it.
    if (rest.startsWith(u"<!--")) {
      const qsizetype close = html.indexOf(QStringLiteral("-->"), lt + 4);
      return close < 0 ? n : close + 3;
    }
    if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
      const qsizetype close = html.indexOf(u'>', lt);
      return close < 0 ? n : close + 1;
    }
    if (rest.startsWith(u"</") && lt + 2 < n && isAsciiLetter(html[lt + 2])) {
      const qsizetype close = html.indexOf(u'>', lt);
      if (close < 0) return literalLessThan(lt);
      qsizetype nameEnd = lt + 2;
      while (nameEnd < close && !isNameEnd(html[nameEnd])) ++nameEnd;
      closeElement(html.mid(lt + 2, nameEnd - lt - 2).toLower());
      return close + 1;
    }
    if (lt + 1 < n && isAsciiLetter(html[lt + 1])) {
      auto tag = readStartTag(html, lt);
      if (!tag) return literalLessThan(lt);
      const QString written = html.mid(lt, tag->end - lt);
      // The first extension with a matching tag name decides. The text is flushed only when a
      // segment was built, and before it is appended, so pieces keep their order on the page.
      for (const auto& extension : extensions_) {
        if (extension.tag != tag->name) continue;
        if (auto segment = extension.build(tag->attributes)) {
          flushText(/*closeOpen=*/false);
          segments_.append(std::move(*segment));
        }
        return skipReplacedContent(html, *tag);
      }
      current_ += written;
      if (isRawTextElement(tag->name) && !tag->selfClosing) {
        // Their content is not markup: copy it up to the end tag.
        const qsizetype close =
            html.indexOf(QStringLiteral("</") + tag->name, tag->end, Qt::CaseInsensitive);
        // Without an end tag, everything that is left counts as the element's content and reading
        // stops there.
        const qsizetype contentEnd = close < 0 ? n : close;
        current_ += QStringView(html).mid(tag->end, contentEnd - tag->end);
        if (close < 0) return n;
        const qsizetype closeEnd = html.indexOf(u'>', close);
        current_ += QStringLiteral("</") + tag->name + QLatin1Char('>');
        return closeEnd < 0 ? n : closeEnd + 1;
      }
      // Only elements that still expect an end tag are stacked; flushText relies on this to close
      // exactly what is open.
      if (!tag->selfClosing && !isVoidElement(tag->name)) open_.push_back({tag->name, written});
      return tag->end;
    }
    return literalLessThan(lt);
  }

  // Writes the "<" as an entity and moves on by one character, so the text after it is still
  // scanned for tags.
  qsizetype literalLessThan(qsizetype lt) {
    current_ += QStringLiteral("&lt;");
    return lt + 1;
  }

  // A replaced element that is not void takes its content with it.
  qsizetype skipReplacedContent(const QString& html, const StartTag& tag) {
    if (tag.selfClosing || isVoidElement(tag.name)) return tag.end;
    const qsizetype close = html.indexOf(QStringLiteral("</") + tag.name, tag.end, Qt::CaseInsensitive);
    // With no end tag in the rest of the text only the start tag is replaced, and what follows
    // stays as ordinary content.
    if (close < 0) return tag.end;
    const qsizetype closeEnd = html.indexOf(u'>', close);
    return closeEnd < 0 ? html.size() : closeEnd + 1;
  }

  // Closes the innermost open element of that name and first everything opened inside it. For
  // `<b><i>x</b></i>` the end of `b` writes `</i></b>`, and the later `</i>` finds nothing open
  // and is ignored.
  void closeElement(const QString& name) {
    qsizetype at = -1;
    for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
      if (open_[size_t(i)].name == name) {
        at = i;
        break;
      }
    }
    if (at < 0) return;  // a stray end tag
    while (qsizetype(open_.size()) > at) {
      current_ += QStringLiteral("</") + open_.back().name + QLatin1Char('>');
      open_.pop_back();
    }
  }

  // Ends the text piece. At a cut the open elements are closed here and
  // opened again at the start of the next piece.
  void flushText(bool closeOpen) {
    // Works on a copy, as the closing tags belong only to the finished piece. In `<p>a<img
    // src="x">b</p>` the cut yields `<p>a</p>`, the buffer restarts as `<p>`, and the end yields
    // `<p>b</p>`.
    QString fragment = current_;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      fragment += QStringLiteral("</") + it->name + QLatin1Char('>');
    }
    dropEmptyElements(fragment);
    if (hasVisibleContent(fragment)) segments_.append(QuestionHtmlSegment::text(fragment));
    current_.clear();
    if (closeOpen) {
      open_.clear();
      return;
    }
    // The tags are written again even if the piece itself was dropped, since the elements are
    // still open in the source.
    for (const auto& element : open_) current_ += element.startTag;
  }

  const HtmlExtensionList& extensions_;
  QList<QuestionHtmlSegment> segments_;
  QString current_;
  // Outermost element first: closing tags are written from the back, reopened ones from the front.
  std::vector<OpenElement> open_;
};

}  // namespace

// Both lists are built once and live as long as the process, so the returned reference can be
// kept.
const HtmlExtensionList& buildQuestionHtmlExtensions(QuestionImageForm form) {
  static const HtmlExtensionList richer{{QStringLiteral("img"), [](const HtmlAttributes& a) {
                                           return buildImageSegment(a, QuestionImageForm::Richer);
                                         }}};
  static const HtmlExtensionList standard{{QStringLiteral("img"), [](const HtmlAttributes& a) {
                                             return buildImageSegment(a, QuestionImageForm::Standard);
                                           }}};
  return form == QuestionImageForm::Standard ? standard : richer;
}

QList<QuestionHtmlSegment> segmentQuestionHtml(const QString& html, const HtmlExtensionList& extensions) {
  return Segmenter(extensions).run(html);
}

std::optional<double> questionImageDeclaredAspectRatio(const HtmlAttributes& attributes) {
  const auto style = attribute(attributes, QStringLiteral("style"));
  // An aspect-ratio that is missing or out of range does not end the search; the sizes are tried
  // next.
  if (auto ratio = parseCssAspectRatio(cssPropertyValue(style, QStringLiteral("aspect-ratio")))) return ratio;
  auto width = parsePixelDimension(attribute(attributes, QStringLiteral("width")));
  // Each side falls back to the style separately, so `width="300"` with `style="height: 150px"`
  // gives 2. A width of "50%" does not parse and therefore also falls back.
  if (!width) width = parsePixelDimension(cssPropertyValue(style, QStringLiteral("width")));
  auto height = parsePixelDimension(attribute(attributes, QStringLiteral("height")));
  if (!height) height = parsePixelDimension(cssPropertyValue(style, QStringLiteral("height")));
  if (width && height && *width > 0 && *height > 0) return validAspectRatio(*width / *height);
  return std::nullopt;
}

QString questionHtmlStyleSheet(const QVariantMap& styles) {
  // Keys that are not plain lower-case tag names are skipped, so a key cannot bring in selectors
  // or other CSS.
  static const QRegularExpression tagName(QStringLiteral("^[a-z][a-z0-9]*$"));
  static const QRegularExpression unitlessLineHeight(
      QStringLiteral(R"((line-height\s*:\s*)([0-9]+(?:\.[0-9]+)?)\s*(;|$))"));
  QString css;
  for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
    if (!tagName.match(it.key()).hasMatch()) continue;
    QString declarations = it.value().toString();
    // Without these characters a declaration text can neither end its own rule nor close the style
    // element around it.
    declarations.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('<'));
    QString converted;
    qsizetype last = 0;
    auto matches = unitlessLineHeight.globalMatch(declarations);
    while (matches.hasNext()) {
      const auto m = matches.next();
      // Only the number is replaced, and the text between matches is copied as it stands:
      // "line-height: 1.5" becomes "line-height: 150%". "1.5em" does not match, because only ";"
      // or the end may follow the number.
      converted += QStringView(declarations).mid(last, m.capturedStart(2) - last);
      converted += QString::number(m.captured(2).toDouble() * 100.0) + QLatin1Char('%');
      last = m.capturedEnd(2);
    }
    converted += QStringView(declarations).mid(last);
    // Qt's CSS reads only whole pixels ("25.6px" would fall back to a tiny font).
    static const QRegularExpression fractionalPixels(QStringLiteral(R"(([0-9]+\.[0-9]+)px)"));
    QString rounded;
    last = 0;
    for (auto px = fractionalPixels.globalMatch(converted); px.hasNext();) {
      const auto m = px.next();
      rounded += QStringView(converted).mid(last, m.capturedStart(1) - last);
      // Only the digits are captured and "px" is copied with the text after them, so "25.6px"
      // becomes "26px".
      rounded += QString::number(std::lround(m.captured(1).toDouble()));
      last = m.capturedEnd(1);
    }
    rounded += QStringView(converted).mid(last);
    converted = rounded;
    css += it.key() + QStringLiteral(" { ") + converted + QStringLiteral(" }\n");
  }
  return css;
}

QString styledQuestionHtml(const QString& fragment, const QString& styleSheet) {
  if (styleSheet.isEmpty()) return fragment;
  return QStringLiteral("<html><head><style>") + styleSheet + QStringLiteral("</style></head><body>") + fragment +
         QStringLiteral("</body></html>");
}

}  // namespace pellbrook
