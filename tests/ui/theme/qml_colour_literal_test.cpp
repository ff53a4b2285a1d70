// Pages take their colours from the theme: a colour written into a page or a
// widget (a "#RRGGBB" text, a colour name, Qt.rgba(...) in QML; QColor(0x...),
// Qt::white or a QRgb constant in their C++) would escape the contrast checks
// and the night theme. Only the theme (and, in QML, the control kit) hold them.
// Text sizes likewise come from the theme's type scale (Theme.fontSize...): a
// size written into a page would drift a pixel from its neighbours.
#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/app_source_scan.h"

namespace pellbrook {
namespace {

// Where colours may be written: the theme, and the kit that draws with it.
const QStringList kAllowedFolders = {QStringLiteral(":/Pellbrook/ui/theme/"),
                                     QStringLiteral(":/Pellbrook/ui/widgets/common/")};

QString withoutComment(const QString& line) {
  // A "//" outside a string starts a comment (URLs in strings stay).
  bool inString = false;
  QChar quote;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (inString) {
      if (c == QLatin1Char('\\')) ++i;
      else if (c == quote) inString = false;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      inString = true;
      quote = c;
    } else if (c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/')) {
      return line.left(i);
    }
  }
  return line;
}

// The colour literals of one line of QML, as written.
QStringList colourLiterals(const QString& line) {
  static const QRegularExpression hex(QStringLiteral(R"(["']#[0-9A-Fa-f]{3,8}["'])"));
  static const QRegularExpression made(QStringLiteral(R"(\bQt\.(rgba|hsla|hsva|rgb|color|lighter|darker|tint)\s*\()"));
  static const QRegularExpression named(QStringLiteral(R"(["']([A-Za-z]+)["'])"));
  static const QRegularExpression colourProperty(QStringLiteral(R"((?i)(colou?r|fill|tint)\w*\s*:)"));
  QStringList found;
  const QString code = withoutComment(line);
  for (auto it = hex.globalMatch(code); it.hasNext();) found << it.next().captured(0);
  for (auto it = made.globalMatch(code); it.hasNext();) found << it.next().captured(0);
  if (colourProperty.match(code).hasMatch()) {
    for (auto it = named.globalMatch(code); it.hasNext();) {
      const QString word = it.next().captured(1);
      if (word.compare(QStringLiteral("transparent"), Qt::CaseInsensitive) != 0 && QColor::isValidColorName(word)) {
        found << QLatin1Char('"') + word + QLatin1Char('"');
      }
    }
  }
  return found;
}

// The colour literals of one line of C++, as written.
QStringList cppColourLiterals(const QString& line) {
  static const QRegularExpression constructed(
      QStringLiteral(R"(\bQColor(\s+\w+)?\s*[({]\s*(0x|\d|"|Qt::(?!transparent\b)))"));
  static const QRegularExpression made(QStringLiteral(R"(\bQColor::from\w*\s*\(\s*(0x|\d))"));
  static const QRegularExpression global(QStringLiteral(
      R"(\bQt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|yellow|)"
      R"(darkYellow|gray|darkGray|lightGray)\b)"));
  static const QRegularExpression rgbConstant(QStringLiteral(R"(\bQRgb\b[^;=]*=\s*0x)"));
  static const QRegularExpression hex(QStringLiteral(R"("#[0-9A-Fa-f]{3,8}")"));
  QStringList found;
  const QString code = withoutComment(line);
  for (const QRegularExpression* re : {&constructed, &made, &global, &rgbConstant}) {
    for (auto it = re->globalMatch(code); it.hasNext();) found << it.next().captured(0);
  }
  if (!constructed.match(code).hasMatch()) {
    for (auto it = hex.globalMatch(code); it.hasNext();) found << it.next().captured(0);
  }
  return found;
}

// The literal text sizes of one line of QML, as written: a number given to a
// size property (font.pixelSize, font.pointSize, minimumPixelSize, a widget's
// headingPixelSize...), unless it scales a token (Theme.fontSizeBody * 1.2,
// logo.size * 0.52), and a size in CSS ("font-size: 16px").
QStringList fontSizeLiterals(const QString& line) {
  static const QRegularExpression sizeProperty(
      QStringLiteral(R"(\b\w*(?:[pP]ixel|[pP]oint|[fF]ont)Sizes?\s*:([^;}]*))"));
  static const QRegularExpression number(QStringLiteral(R"((?<![\w.#])(\d+(?:\.\d+)?)(?![\w.]))"));
  static const QRegularExpression scaleBefore(QStringLiteral(R"([*/]\s*$)"));
  static const QRegularExpression css(QStringLiteral(R"(font-size\s*:\s*\d[\d.]*\s*(px|pt|em|rem|%)?)"));
  QStringList found;
  const QString code = withoutComment(line);
  for (auto it = sizeProperty.globalMatch(code); it.hasNext();) {
    const auto property = it.next();
    const QString value = property.captured(1);
    for (auto n = number.globalMatch(value); n.hasNext();) {
      const auto literal = n.next();
      if (scaleBefore.match(value.left(literal.capturedStart())).hasMatch()) continue;
      found << property.captured(0).trimmed();
      break;
    }
  }
  for (auto it = css.globalMatch(code); it.hasNext();) found << it.next().captured(0);
  return found;
}

// The literal text sizes of one line of C++ that hands sizes to QML: CSS
// sizes in its style texts, numbers scaled into CSS pixels, fonts sized in place.
QStringList cppFontSizeLiterals(const QString& line) {
  static const QRegularExpression css(QStringLiteral(R"(font-size\s*:\s*\d[\d.]*\s*(px|pt|em|rem|%)?)"));
  static const QRegularExpression scaled(QStringLiteral(R"(\bcssPixels\s*\(\s*\d)"));
  static const QRegularExpression sized(QStringLiteral(R"(\bset(Pixel|Point)SizeF?\s*\(\s*\d)"));
  static const QRegularExpression format(QStringLiteral(R"(\bFont(Pixel|Point)Size\s*,\s*\d)"));
  QStringList found;
  const QString code = withoutComment(line);
  for (const QRegularExpression* re : {&css, &scaled, &sized, &format}) {
    for (auto it = re->globalMatch(code); it.hasNext();) found << it.next().captured(0);
  }
  return found;
}

TEST(QmlColourLiterals, TheDetectorFindsEachFormAndSparesThemeColours) {
  struct Case {
    const char* line;
    int literals;
  };
  const Case cases[] = {
      {R"(color: "#FF9800")", 1},
      {R"(color: Theme.dark ? "#333" : '#EEEEEE')", 2},
      {R"(border.color: Qt.rgba(0.5, 0.5, 0.5, 0.18))", 1},
      {R"(color: Qt.lighter(Theme.primary, 1.2))", 1},
      {R"(fillColor: "white")", 1},
      {R"(iconColor: "grey"; label: "灰色")", 1},
      {R"(color: "transparent")", 0},
      {R"(color: Theme.accent  // was "#3499FD")", 0},
      {R"(text: "red")", 0},  // a word, not a colour
      {R"(url: "https://example.com/#top")", 0},
      {R"(color: Theme.withAlpha(Theme.onSurface, 0.08))", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourLiterals(QString::fromUtf8(c.line)).size(), c.literals) << c.line;
  }
}

TEST(CppColourLiterals, TheDetectorFindsEachFormAndSparesThemeColours) {
  struct Case {
    const char* line;
    int literals;
  };
  const Case cases[] = {
      {"return QColor(0xFF4CAF50);", 1},
      {"const QColor tint(0x4C, 0xAF, 0x50, 26);", 1},
      {"QColor{0x4C, 0xAF, 0x50}", 1},
      {"return QColor::fromRgba(0xFF9E9E9E);", 1},
      {"return dark ? Qt::white : Qt::black;", 2},
      {"constexpr QRgb kGreen = 0xFF4CAF50;", 1},
      {R"(color.setNamedColor("#3499FD");)", 1},
      {R"(QColor("#3499FD"))", 1},
      {"QColor(Qt::transparent)", 0},
      {"QColor()", 0},
      {"QColor::fromRgba(*paper.tagColor)", 0},
      {"return theme.optionRight.edge;  // was QColor(0xFF4CAF50)", 0},
      {"label->setWordWrap(Qt::WhiteSpaceNormal);", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cppColourLiterals(QString::fromUtf8(c.line)).size(), c.literals) << c.line;
  }
}

TEST(FontSizeLiterals, TheDetectorFindsEachFormAndSparesTheTypeScale) {
  struct Case {
    const char* line;
    int literals;
  };
  const Case qml[] = {
      {"font.pixelSize: 14", 1},
      {"Label { text: modelData.time; font.pixelSize: 12; color: Theme.onSurfaceVariant }", 1},
      {"font.pointSize: 12", 1},
      {"font.pixelSize: page.compact ? 25 : Theme.fontSizeDisplay", 1},
      {"font.pixelSize: 14 * root.fontMultiple", 1},
      {"minimumPixelSize: 14", 1},
      {"property int fontPixelSize: 13", 1},
      {"headingPixelSizes: [28, 24, 22]", 1},
      {"font: Qt.font({ pixelSize: 15, bold: true })", 1},
      {R"(styles: ({ body: "font-size: 16px; line-height: 1.5", p: "margin: 0" }))", 1},
      {"font.pixelSize: Theme.fontSizeBody", 0},
      {"font.pixelSize: Theme.fontSizeBody * root.fontMultiple", 0},
      {"font.pixelSize: logo.size * 0.52", 0},
      {"font.pixelSize: page.compact ? Theme.fontSizeTitle : Theme.fontSizeTitleLarge", 0},
      {R"(styles: ({ body: "font-size: " + Theme.fontSizeSubtitle + "px; line-height: 1.5" }))", 0},
      {"fontSizeMode: Text.HorizontalFit; width: 120", 0},
      {"font.pixelSize: Theme.fontSizeCaption  // was 12", 0},
      {"iconSize: 18", 0},  // an icon, not text
  };
  for (const Case& c : qml) {
    EXPECT_EQ(fontSizeLiterals(QString::fromUtf8(c.line)).size(), c.literals) << c.line;
  }
  const Case cpp[] = {
      {R"(QStringLiteral("margin: 0; font-size: ") + cssPixels(15 * fontMultiple_))", 1},
      {R"(".bar { height: 44px; font-size: 14px; font-weight: 600; }")", 1},
      {"font.setPixelSize(13);", 1},
      {"heading.setProperty(QTextFormat::FontPixelSize, 28);", 1},
      {R"(QStringLiteral("font-size: ") + cssPixels(type_scale::kBodyLarge * fontMultiple_))", 0},
      {R"(".bar { font-size: %3px; }").arg(QString::number(type_scale::kBody)))", 0},
      {"heading.setProperty(QTextFormat::FontPixelSize, headingPixelSizes_.at(level - 1));", 0},
  };
  for (const Case& c : cpp) {
    EXPECT_EQ(cppFontSizeLiterals(QString::fromUtf8(c.line)).size(), c.literals) << c.line;
  }
}

// Each scan read the app's files and found no literal.
void expectNone(const test::SourceScan& scan, int atLeast, const char* where, const char* what) {
  EXPECT_TRUE(scan.unreadable.isEmpty()) << scan.unreadable.join(QLatin1Char(' ')).toStdString();
  EXPECT_GT(scan.files, atLeast) << where;
  EXPECT_TRUE(scan.findings.isEmpty()) << what << ":\n" << scan.findings.join(QLatin1Char('\n')).toStdString();
}

constexpr const char* kQmlCompiledIn = "the app's QML is compiled into the test program";
constexpr const char* kSourcesBeside = "the app's sources are found beside the tests";

TEST(QmlColourLiterals, PagesTakeEveryColourFromTheTheme) {
  expectNone(test::scanAppQml(test::everyFile(colourLiterals), kAllowedFolders), 40, kQmlCompiledIn,
             "colour literals outside the theme and the kit");
}

// The C++ of the pages and widgets: the colours they hand to QML (option
// looks, badges, tags) come from the theme as well.
TEST(CppColourLiterals, PagesAndWidgetsTakeEveryColourFromTheTheme) {
  expectNone(test::scanAppCpp({QStringLiteral("ui/pages"), QStringLiteral("ui/widgets")},
                              test::everyFile(cppColourLiterals)),
             100, kSourcesBeside, "colour literals in the C++ of pages and widgets");
}

// Every text size of the app's QML, the start-up placeholder's and the
// gates' too, is a step of the type scale.
TEST(FontSizeLiterals, EveryTextSizeInQmlComesFromTheTypeScale) {
  expectNone(test::scanAppQml(test::everyFile(fontSizeLiterals)), 40, kQmlCompiledIn,
             "literal text sizes (use a Theme.fontSize... step)");
}

// The C++ of the UI that sizes text for QML (style texts for rich text, fonts)
// takes the sizes from ui/theme/type_scale.h as well.
TEST(FontSizeLiterals, EveryTextSizeTheUiHandsToQmlComesFromTheTypeScale) {
  expectNone(test::scanAppCpp({QStringLiteral("ui")}, test::everyFile(cppFontSizeLiterals)), 100, kSourcesBeside,
             "literal text sizes in the UI's C++ (use ui/theme/type_scale.h)");
}

}  // namespace
}  // namespace pellbrook
