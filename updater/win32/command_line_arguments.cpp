/*
 * Copies the system's split of the command line into UTF-16 strings, then frees the system's
 * array; a failed split gives an empty list.
 */
#include "command_line_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "wide_text.h"

namespace pellbrook::updater {

std::vector<std::u16string> processCommandLineArguments() {
  int count = 0;
  LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::u16string> arguments;
  if (split == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(fromWide(split[i]));
  ::LocalFree(split);
  return arguments;
}

}  // namespace pellbrook::updater
