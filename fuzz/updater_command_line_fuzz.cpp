// The updater's command line: the system's splitting rules, the option map,
// the number readers of option values; and the quoting the updater uses to
// start its second half, which must split back into the same arguments.
#include "fuzz_target.h"

#include <stdexcept>

#include "command_line.h"
#include "number_reading.h"
#include "text_encoding.h"
#include "updater_options.h"

using namespace pellbrook::updater;

PELLBROOK_FUZZ_TARGET(updater_command_line)(const std::uint8_t* data, std::size_t size) {
  const std::u16string line = fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::u16string> arguments = splitCommandLine(line);
  const UpdaterOptions options = parseUpdaterArguments(arguments);
  for (const auto& [name, value] : options) {
    try {
      (void)readUnsigned32(value);
      (void)readUnsigned64(value);
    } catch (const std::exception&) {
      // Not a number, or too large: a documented refusal.
    }
  }
  try {
    (void)requireOption(options, kJobDirOption);
  } catch (const std::runtime_error&) {
  }

  // Every argument after the program, quoted and joined, splits back as it was.
  std::u16string quoted = u"updater.exe";
  for (std::size_t i = 1; i < arguments.size(); ++i) quoted += u" " + quoteCommandLineArgument(arguments[i]);
  const std::vector<std::u16string> again = splitCommandLine(quoted);
  PELLBROOK_FUZZ_CHECK(again.size() == std::max<std::size_t>(arguments.size(), 1));
  for (std::size_t i = 1; i < arguments.size(); ++i) PELLBROOK_FUZZ_CHECK(again[i] == arguments[i]);
  return 0;
}
