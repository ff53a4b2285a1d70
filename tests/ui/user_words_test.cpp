// Everything a user reads is Chinese: the texts written into the QML and into
// the C++ of the UI (a text with Chinese in it, or a literal given to a
// visible property of QML) hold no English or internal words. Names of
// products and formats, key names and single letters (option keys) may stay;
// addresses, file names and identifiers are data, not words. Log lines and the
// error records that friendlyErrorMessage words are no text for users.
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/app_source_scan.h"

#include <algorithm>
#include <memory>

namespace pellbrook {
namespace {

// Words that may stand in a text users read.
const QSet<QString>& allowedWords() {
  static const QSet<QString> words{
      // products, makers and platforms
      QStringLiteral("Pellbrook"), QStringLiteral("Ambervale"), QStringLiteral("Apple"), QStringLiteral("Windows"),
      QStringLiteral("QQ"),
      // formats and fields users know by these names
      QStringLiteral("PDF"), QStringLiteral("AI"), QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("BMP"),
      QStringLiteral("WebP"), QStringLiteral("GIF"),
      // keys
      QStringLiteral("Esc"), QStringLiteral("Tab"), QStringLiteral("Enter"), QStringLiteral("F5"),
      // exam content: an example search of the project-management subjects
      QStringLiteral("WBS"),
  };
  return words;
}

// The string literals of one line of code, its comment left out.
QStringList literalsOf(const QString& line, bool singleQuotes) {
  QStringList found;
  QString current;
  QChar quote;
  bool inString = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (inString) {
      if (c == QLatin1Char('\\') && i + 1 < line.size()) {
        current += c;
        current += line[++i];
      } else if (c == quote) {
        inString = false;
        found << current;
      } else {
        current += c;
      }
    } else if (c == QLatin1Char('"') || (singleQuotes && c == QLatin1Char('\''))) {
      inString = true;
      quote = c;
      current.clear();
    } else if (c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/')) {
      break;
    }
  }
  return found;
}

bool hasChinese(const QString& text) {
  static const QRegularExpression han(QStringLiteral(R"(\p{Han})"));
  return han.match(text).hasMatch();
}

// The words of `text` that are neither allowed nor data.
QStringList foreignWords(const QString& text) {
  static const QRegularExpression markup(QStringLiteral(R"(<[^>]*>|&\w+;|%\d+|\\[nrt"'\\])"));
  static const QRegularExpression token(QStringLiteral(R"([^\s，。：；、！？（）()【】《》“”"'·…,:;!?\[\]{}|=+]+)"));
  static const QRegularExpression word(QStringLiteral(R"([A-Za-z][A-Za-z0-9]*)"));
  static const QRegularExpression errorRecord(QStringLiteral(R"(^[A-Za-z]*Exception$)"));
  QStringList found;
  QString plain = text;
  plain.replace(markup, QStringLiteral(" "));
  for (auto tokens = token.globalMatch(plain); tokens.hasNext();) {
    const QString piece = tokens.next().captured(0);
    // Addresses, mail, file names and identifiers are data.
    if (piece.contains(QLatin1Char('.')) || piece.contains(QLatin1Char('@')) || piece.contains(QLatin1Char('_')) ||
        piece.contains(QLatin1Char('/'))) {
      continue;
    }
    for (auto words = word.globalMatch(piece); words.hasNext();) {
      const QString w = words.next().captured(0);
      if (w.size() == 1 || allowedWords().contains(w) || errorRecord.match(w).hasMatch()) continue;
      found << w;
    }
  }
  return found;
}

// The foreign words a user would read on one line of QML.
QStringList qmlForeignWords(const QString& line) {
  static const QRegularExpression visibleProperty(QStringLiteral(
      R"(\b(text|title|label|placeholderText|subtitle|heading|message|ToolTip\.text|Accessible\.name)\s*:\s*$)"));
  QStringList found;
  for (const QString& literal : literalsOf(line, true)) {
    // A literal right after a visible property is read even without Chinese in it.
    const int at = line.indexOf(literal);
    const bool onVisibleProperty = at > 0 && visibleProperty.match(line.left(at - 1)).hasMatch();
    if (hasChinese(literal) || onVisibleProperty) found += foreignWords(literal);
  }
  return found;
}

// Log calls are for developers: a line that starts one (and the lines of its
// arguments) is skipped.
class CppLines {
 public:
  QStringList foreignWordsOf(const QString& line) {
    static const QRegularExpression logCall(
        QStringLiteral(R"(LogUtils::log|\blogger\(\)|\bqWarning\b|\bqDebug\b|\bqInfo\b|\bqCritical\b|\blog\s*\()"));
    static const QRegularExpression pattern(QStringLiteral(R"(QRegularExpression|shownTime\(|toString\()"));
    const bool inLog = openParens_ > 0 || logCall.match(line).hasMatch();
    if (inLog) {
      openParens_ = std::max(0, openParens_ + static_cast<int>(line.count(QLatin1Char('('))) -
                                    static_cast<int>(line.count(QLatin1Char(')'))));
      return {};
    }
    if (pattern.match(line).hasMatch()) return {};
    // A log line built apart from its call starts with its tag or its mark.
    static const QRegularExpression logLine(QStringLiteral(R"(^\s*(\[[^\]]*\]|[\p{So}]))"));
    QStringList found;
    for (const QString& literal : literalsOf(line, false)) {
      if (hasChinese(literal) && !logLine.match(literal).hasMatch()) found += foreignWords(literal);
    }
    return found;
  }

 private:
  int openParens_ = 0;
};

TEST(UserWords, TheDetectorFindsEnglishAndSparesNamesDataAndLogs) {
  struct Case {
    const char* line;
    bool qml;
    const char* words;  // joined by blanks
  };
  const Case cases[] = {
      {R"(text: "返回 App")", true, "App"},
      {R"(label: "Native Code")", true, "Native Code"},
      {R"(title: "SRS 学习")", true, "SRS"},
      {R"(text: vm.busy ? "Loading" : "加载中")", true, ""},  // not right after the property
      {R"(text: "PDF 预览不可用")", true, ""},
      {R"(text: "按 Esc 退出全屏")", true, ""},
      {R"(text: "A")", true, ""},
      {R"(iconName: "arrow_back")", true, ""},
      {R"(if (vm.status === "loading") return)", true, ""},
      {R"(text: "邮箱：support@pellbrook.example.com\n微信：pellbrook_helper")", true, ""},
      {R"(text: "图片 (*.png *.jpg) 文件")", true, ""},
      {R"(text: "今天 <b>%1</b> 题")", true, ""},
      {R"(color: Theme.accent  // "Default")", true, ""},
      {R"(return QStringLiteral("模拟考试V2");)", false, "V2"},
      {R"(return {QStringLiteral("N/A")};)", false, ""},  // no Chinese: C++ is checked by its Chinese texts
      {R"(throw ServiceError(QStringLiteral("微信 SDK 尚未就绪"));)", false, "SDK"},
      {R"(co_return QStringLiteral("Exception: 没有这道题");)", false, ""},
      {R"(LogUtils::log(QStringLiteral("✅ Windows WebView 加载成功"));)", false, ""},
      {R"(QString loadedLogLine() const { return QStringLiteral("✅ Windows WebView 加载成功"); })", false, ""},
      {R"(lines << QStringLiteral("[做题页面] 题目 %1 - QuestionId: %2"))", false, ""},
      {R"(shownTime(moment, QStringLiteral("MM月dd日 HH:mm")))", false, ""},
      {R"(const QString text = QStringLiteral("用户数据库文件 user_data.db 已损坏");)", false, ""},
  };
  for (const Case& c : cases) {
    CppLines cpp;
    const QStringList found = c.qml ? qmlForeignWords(QString::fromUtf8(c.line)) : cpp.foreignWordsOf(QString::fromUtf8(c.line));
    EXPECT_EQ(found.join(QLatin1Char(' ')), QString::fromUtf8(c.words)) << c.line;
  }
  // A log call's arguments on the lines after it are skipped too.
  CppLines cpp;
  EXPECT_TRUE(cpp.foreignWordsOf(QStringLiteral("LogUtils::log(QStringLiteral(\"[Pager] 跳到\") +")).isEmpty());
  EXPECT_TRUE(cpp.foreignWordsOf(QStringLiteral("              QStringLiteral(\" index 第%1题\"));")).isEmpty());
  EXPECT_EQ(cpp.foreignWordsOf(QStringLiteral("showMessage(QStringLiteral(\"Loading 中\"));")), QStringList{"Loading"});
}

void expectChinese(const test::SourceScan& scan, int atLeast, const char* where) {
  EXPECT_TRUE(scan.unreadable.isEmpty()) << scan.unreadable.join(QLatin1Char(' ')).toStdString();
  EXPECT_GT(scan.files, atLeast) << where;
  EXPECT_TRUE(scan.findings.isEmpty()) << "English or internal words in texts users read:\n"
                                       << scan.findings.join(QLatin1Char('\n')).toStdString();
}

TEST(UserWords, TheQmlSaysEverythingInChinese) {
  expectChinese(test::scanAppQml(test::everyFile(qmlForeignWords)), 40,
                "the app's QML is compiled into the test program");
}

TEST(UserWords, TheUiCodeSaysEverythingInChinese) {
  // A log call's lines are followed across a file, so each file starts afresh.
  const test::FileCheck perFile = [] {
    auto lines = std::make_shared<CppLines>();
    return test::LineCheck([lines](const QString& line) { return lines->foreignWordsOf(line); });
  };
  expectChinese(test::scanAppCpp({QStringLiteral("ui")}, perFile), 100, "the app's sources are found beside the tests");
}

}  // namespace
}  // namespace pellbrook
