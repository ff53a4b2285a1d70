/*
 * Builds the option map from the argument list and looks options up in it. Parsing reports no bad
 * input; a missing value surfaces when a mode calls requireOption().
 */
#include "updater_options.h"

#include <stdexcept>

namespace pellbrook::updater {
namespace {

// A flag's stored value.
const std::u16string kFlagValue = u"1";

bool isFlagWord(std::u16string_view argument) {
  return argument == kBrokerFlag || argument == kWorkerFlag || argument == kSelfTestFlag;
}

}  // namespace

UpdaterOptions parseUpdaterArguments(const std::vector<std::u16string>& arguments) {
  UpdaterOptions options;
  // Index 0 is the program. `--worker --version 1.2 --size` stores `--worker` as 1 and `--version`
  // as 1.2, and drops `--size`.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (isFlagWord(argument)) {
      options.insert_or_assign(argument, kFlagValue);
    } else if (i + 1 < arguments.size()) {
      // A repeated name keeps its last value.
      options.insert_or_assign(argument, arguments[i + 1]);
      ++i;
    }
  }
  return options;
}

std::u16string requireOption(const UpdaterOptions& options, std::u16string_view name) {
  const auto found = options.find(name);
  if (found == options.end() || found->second.empty()) {
    throw std::runtime_error("Missing update argument");
  }
  return found->second;
}

bool hasOption(const UpdaterOptions& options, std::u16string_view name) {
  return options.find(name) != options.end();
}

}  // namespace pellbrook::updater
