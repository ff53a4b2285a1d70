// The splitting rules that the POSIX tests rely on, checked against the system.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "command_line.h"
#include "quoted_arguments.h"
#include "text_encoding.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

std::vector<std::u16string> systemSplit(const std::u16string& commandLine) {
  int count = 0;
  LPWSTR* split = ::CommandLineToArgvW(asWide(commandLine), &count);
  std::vector<std::u16string> arguments;
  // The system returns the pointers and their strings as one block, so each argument is copied
  // before that block is released.
  for (int i = 0; i < count; ++i) arguments.push_back(fromWide(split[i]));
  ::LocalFree(split);
  return arguments;
}

TEST(SplitCommandLine, AgreesWithCommandLineToArgvW) {
  // Backslashes are special only before a quote. After the program name, a\\"b c" becomes a\b c,
  // a\\\"b becomes a\"b, and a\\b keeps both backslashes. In the program name a backslash never
  // escapes a quote, so "C:\dir\" ends at its second quote.
  const std::u16string commandLines[] = {
      u"prog",
      u"prog  a\tb ",
      u"\"C:\\Program Files\\x.exe\" a",
      u"\"C:\\dir\\\" a",
      u"C:\\a\\b.exe \"x y\"",
      u"p a\\\\b",
      u"p a\\\\\"b c\"",
      u"p a\\\\\\\"b",
      u"p \"\" x",
      u"p \"open ended",
      u"p a\"b c\"d",
      u"p trailing\\",
      u"p \"C:\\中文 path\\\\\" --job-dir \"a\\\"b\"",
  };
  for (const auto& line : commandLines) {
    SCOPED_TRACE(toUtf8(line));
    EXPECT_EQ(splitCommandLine(line), systemSplit(line));
  }
}

TEST(QuoteCommandLineArgument, RoundTripsThroughCommandLineToArgvW) {
  // A plain path comes first because the program name follows simpler rules; the awkward texts
  // come after it. An empty argument survives only as a pair of quotes, and a trailing backslash
  // must be doubled or it would escape the closing quote.
  const std::vector<std::u16string> arguments = {
      u"C:\\Program Files\\青岚\\pellbrook_updater.exe",
      u"", u"--job-dir", u"C:\\Users\\李 雷\\jobs\\1-2\\", u"say \"hi\"", u"\\\\server\\share\\",
      u"\\\"", u"a\\\\\\\"b\\", u"\t", u"--broker",
  };
  EXPECT_EQ(systemSplit(testing::quoteArguments(arguments)), arguments);
}

}  // namespace
}  // namespace pellbrook::updater
