#pragma once
// Windows command lines: quoting one argument so that the system's splitting
// gives it back unchanged, and that splitting itself.
#include <string>
#include <string_view>
#include <vector>

namespace pellbrook::updater {

// Always quotes, even a text without blanks.
std::u16string quoteCommandLineArgument(std::u16string_view argument);

// Splits a command line as CommandLineToArgvW does: the program name ends at
// the first blank or, when quoted, at the next quote; later arguments follow
// the backslash and quote rules. An empty line gives no arguments.
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);

}  // namespace pellbrook::updater
