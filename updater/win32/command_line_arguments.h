#pragma once
#include <string>
#include <vector>

namespace pellbrook::updater {

// The process's own command line, split by the system (CommandLineToArgvW).
std::vector<std::u16string> processCommandLineArguments();

}  // namespace pellbrook::updater
