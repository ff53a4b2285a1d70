// Page QML takes its colours from the theme: a colour written into a page
// (a "#RRGGBB" text, a colour name, Qt.rgba(...)) would escape the contrast
// checks and the night theme. Only the theme and the control kit hold them.
#include <QColor>
#include <algorithm>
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
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      for (const QString& literal : colourLiterals(lines[i])) {
        offences << QStringLiteral("%1:%2: %3").arg(path.mid(2)).arg(i + 1).arg(literal);
      }
    }
  }
  EXPECT_GT(files, 40) << "the app's QML is compiled into the test program";
  EXPECT_TRUE(offences.isEmpty()) << "colour literals outside the theme and the kit:\n"
                                  << offences.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace pellbrook
