// Pages take their colours from the theme: a colour written into a page or a
// widget (a "#RRGGBB" text, a colour name, Qt.rgba(...) in QML; QColor(0x...),
// Qt::white or a QRgb constant in their C++) would escape the contrast checks
// and the night theme. Only the theme (and, in QML, the control kit) hold them.
#include <QColor>
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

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

// Each colour literal of the file at `path` (named `shown` in the report) as
// "shown:line: literal"; false when the file cannot be read.
bool collectLiterals(const QString& path, const QString& shown, QStringList (*literalsOf)(const QString&),
                     QStringList& offences) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    for (const QString& literal : literalsOf(lines[i])) {
      offences << QStringLiteral("%1:%2: %3").arg(shown).arg(i + 1).arg(literal);
    }
  }
  return true;
}

TEST(QmlColourLiterals, PagesTakeEveryColourFromTheTheme) {
  int files = 0;
  QStringList offences;
  QDirIterator it(QStringLiteral(":/Pellbrook"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (std::any_of(kAllowedFolders.begin(), kAllowedFolders.end(),
                    [&](const QString& folder) { return path.startsWith(folder); })) {
      continue;
    }
    ++files;
    ASSERT_TRUE(collectLiterals(path, path.mid(2), colourLiterals, offences)) << path.toStdString();
  }
  EXPECT_GT(files, 40) << "the app's QML is compiled into the test program";
  EXPECT_TRUE(offences.isEmpty()) << "colour literals outside the theme and the kit:\n"
                                  << offences.join(QLatin1Char('\n')).toStdString();
}

// The C++ of the pages and widgets: the colours they hand to QML (option
// looks, badges, tags) come from the theme as well.
TEST(CppColourLiterals, PagesAndWidgetsTakeEveryColourFromTheTheme) {
  const QDir app(QStringLiteral(PELLBROOK_TESTS_DIR "/../app"));
  int files = 0;
  QStringList offences;
  for (const QString& folder : {QStringLiteral("ui/pages"), QStringLiteral("ui/widgets")}) {
    QDirIterator it(app.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      ++files;
      ASSERT_TRUE(collectLiterals(path, app.relativeFilePath(path), cppColourLiterals, offences)) << path.toStdString();
    }
  }
  EXPECT_GT(files, 100) << "the app's sources are found beside the tests";
  EXPECT_TRUE(offences.isEmpty()) << "colour literals in the C++ of pages and widgets:\n"
                                  << offences.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace pellbrook
