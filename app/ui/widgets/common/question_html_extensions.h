#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace pellbrook {

// An element's attributes: names in lower case, values with entities decoded.
using HtmlAttributes = QHash<QString, QString>;

// Qt Quick's rich text knows only an HTML subset and has no inline views, so
// question HTML is cut at the elements an extension replaces: text pieces are
// shown as rich text, the others as views of their own.
struct QuestionHtmlSegment {
  enum class Kind { Text, Image };
  Kind kind = Kind::Text;
  QString html;                                // Text: a well-formed fragment
  QString source;                              // Image: trimmed, never empty
  std::optional<QString> alt;                  // Image: the alt attribute as it stands
  std::optional<double> declaredAspectRatio;   // Image: width ÷ height, valid or none

  static QuestionHtmlSegment text(QString html) { return {Kind::Text, std::move(html), {}, {}, {}}; }
  bool operator==(const QuestionHtmlSegment&) const = default;
};

// Replaces every element `tag` (lower case) with what `build` makes of its
// attributes; nothing means the element renders as nothing.
struct HtmlTagExtension {
  QString tag;
  std::function<std::optional<QuestionHtmlSegment>(const HtmlAttributes&)> build;
};
using HtmlExtensionList = std::vector<HtmlTagExtension>;

// Which source an image of question HTML shows: the richer form takes the
// alternative source (`data-vip-src`) when it is there and not blank, the
// standard form always `src`.
enum class QuestionImageForm { Richer, Standard };

// The process-wide extension lists of question HTML: one extension, for `img`.
const HtmlExtensionList& buildQuestionHtmlExtensions(QuestionImageForm form = QuestionImageForm::Richer);

// Cuts `html` at the elements the extensions replace. Elements open across a
// cut are closed before it and opened again after it, so every text piece is
// well-formed; pieces without visible content are dropped. Malformed markup
// never fails: a "<" that starts no tag is kept as text.
QList<QuestionHtmlSegment> segmentQuestionHtml(const QString& html, const HtmlExtensionList& extensions);

// The aspect ratio an img element declares through style aspect-ratio, or
// through width and height (attributes first, then style), if valid.
std::optional<double> questionImageDeclaredAspectRatio(const HtmlAttributes& attributes);

// The `<style>` block for a style map of tag name to CSS declarations
// ({"body": "font-size: 16px; line-height: 1.5", "p": "margin: 0"}). A line
// height without a unit becomes a percentage and fractional pixels are
// rounded: the forms Qt's rich text reads.
QString questionHtmlStyleSheet(const QVariantMap& styles);

// A text piece with its style sheet, ready for a rich-text view.
QString styledQuestionHtml(const QString& fragment, const QString& styleSheet);

namespace question_html {
inline constexpr double kDefaultFrameRatio = 4.0 / 3.0;
// Finite, at least 0.05 and at most 20.
std::optional<double> validAspectRatio(std::optional<double> ratio);
// "300", "300px", "12.5 PX"; nothing for percentages, other units, negatives.
std::optional<double> parsePixelDimension(const std::optional<QString>& text);
// "16 / 9" or "2".
std::optional<double> parseCssAspectRatio(const std::optional<QString>& text);
// The value of the first declaration `name` (lower case) in a style text.
std::optional<QString> cssPropertyValue(const std::optional<QString>& style, const QString& name);
}  // namespace question_html

}  // namespace pellbrook
