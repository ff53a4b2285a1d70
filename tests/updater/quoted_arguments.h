#pragma once
// A command line made of arguments that are each quoted.
#include <string>
#include <vector>

#include "command_line.h"

namespace pellbrook::updater::testing {

inline std::u16string quoteArguments(const std::vector<std::u16string>& arguments) {
  std::u16string commandLine;
  for (const auto& argument : arguments) {
    if (!commandLine.empty()) commandLine += u' ';
    commandLine += quoteCommandLineArgument(argument);
  }
  return commandLine;
}

}  // namespace pellbrook::updater::testing
