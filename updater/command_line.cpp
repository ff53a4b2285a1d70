/*
 * Turns one argument into quoted text and splits a whole command line back into arguments. Both
 * directions count a run of backslashes and decide its meaning when the next character is known,
 * because backslashes are special only in front of a quote.
 */
#include "command_line.h"

namespace pellbrook::updater {
namespace {

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

std::u16string quoteCommandLineArgument(std::u16string_view argument) {
  std::u16string quoted(1, u'"');
  std::size_t backslashes = 0;
  for (const char16_t unit : argument) {
    if (unit == u'\\') {
      ++backslashes;
      continue;
    }
    if (unit == u'"') {
      // Doubles the run and adds one backslash for the quote itself: one backslash before a quote
      // becomes three.
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    quoted.push_back(unit);
    backslashes = 0;
  }
  // Backslashes before the closing quote would escape it.
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments;
  if (commandLine.empty()) return arguments;

  std::size_t i = 0;
  std::u16string program;
  if (commandLine[0] == u'"') {
    // Backslashes are ordinary characters in the program name, so a path is taken as written.
    for (i = 1; i < commandLine.size() && commandLine[i] != u'"'; ++i) program.push_back(commandLine[i]);
    if (i < commandLine.size()) ++i;
  } else {
    for (; i < commandLine.size() && !isBlank(commandLine[i]); ++i) program.push_back(commandLine[i]);
  }
  arguments.push_back(std::move(program));

  while (true) {
    while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
    if (i >= commandLine.size()) break;

    std::u16string argument;
    bool inQuotes = false;
    std::size_t backslashes = 0;
    for (; i < commandLine.size(); ++i) {
      const char16_t unit = commandLine[i];
      if (unit == u'\\') {
        ++backslashes;
        continue;
      }
      if (unit == u'"') {
        // Each pair yields one backslash, and an odd one left over makes the quote literal: three
        // backslashes and a quote give one backslash and a quote.
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(u'"');
        } else {
          inQuotes = !inQuotes;
        }
        backslashes = 0;
        continue;
      }
      argument.append(backslashes, u'\\');
      backslashes = 0;
      if (isBlank(unit) && !inQuotes) break;
      argument.push_back(unit);
    }
    argument.append(backslashes, u'\\');
    // Reached for "" too, so an empty quoted argument is kept.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace pellbrook::updater
