#include "command_line.h"

#include <gtest/gtest.h>

#include "quoted_arguments.h"

namespace pellbrook::updater {
namespace {

struct QuoteCase {
  std::u16string argument;
  std::u16string quoted;
};

TEST(QuoteCommandLineArgument, QuotesEveryArgumentSoThatSplittingGivesItBack) {
  const QuoteCase cases[] = {
      {u"", u"\"\""},
      {u"plain", u"\"plain\""},
      {u"a\"b", u"\"a\\\"b\""},
      {u"\\\\\"", u"\"\\\\\\\\\\\"\""},  // two backslashes and a quote: five backslashes, the quote
      {u"trailing\\", u"\"trailing\\\\\""},
      {u"C:\\中文 path\\", u"\"C:\\中文 path\\\\\""},
      {u"with blanks 中文", u"\"with blanks 中文\""},
      {u"a\\b\\c", u"\"a\\b\\c\""},  // backslashes not before a quote stay single
      {u"tab\there", u"\"tab\there\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument.begin(), c.argument.end()));
    EXPECT_EQ(quoteCommandLineArgument(c.argument), c.quoted);
  }
}

TEST(QuoteCommandLineArgument, TrailingBackslashInChinesePathGivesFourteenCharacters) {
  EXPECT_EQ(quoteCommandLineArgument(u"C:\\中文 path\\").size(), 14u);
}

struct SplitCase {
  std::u16string commandLine;
  std::vector<std::u16string> arguments;
};

TEST(SplitCommandLine, FollowsTheSystemRules) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"prog", {u"prog"}},
      {u"prog  a\tb ", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" a", {u"C:\\Program Files\\x.exe", u"a"}},
      // The program name keeps its backslashes and ends at the next quote.
      {u"\"C:\\dir\\\" a", {u"C:\\dir\\", u"a"}},
      {u"C:\\a\\b.exe \"x y\"", {u"C:\\a\\b.exe", u"x y"}},
      {u"p a\\\\b", {u"p", u"a\\\\b"}},                // backslashes without a quote are literal
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},          // 2n backslashes + quote: n, then quoting
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},            // 2n+1 backslashes + quote: n and a literal quote
      {u"p \"\" x", {u"p", u"", u"x"}},                // an empty quoted argument
      {u"p \"open ended", {u"p", u"open ended"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},              // quotes inside an argument group blanks
      {u"p trailing\\", {u"p", u"trailing\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine.begin(), c.commandLine.end()));
    EXPECT_EQ(splitCommandLine(c.commandLine), c.arguments);
  }
}

TEST(SplitCommandLine, GivesBackQuotedArgumentsUnchanged) {
  const std::vector<std::u16string> arguments = {
      u"C:\\Program Files\\青岚\\pellbrook_updater.exe",
      u"",
      u"--job-dir",
      u"C:\\Users\\李 雷\\AppData\\Local\\Ambervale\\Pellbrook\\updates\\jobs\\1-2\\",
      u"say \"hi\"",
      u"\\\\server\\share\\",
      u"\\\"",
      u"a\\\\\\\"b\\",
      u"\t",
      u"--broker",
  };
  EXPECT_EQ(splitCommandLine(testing::quoteArguments(arguments)), arguments);
}

}  // namespace
}  // namespace pellbrook::updater
