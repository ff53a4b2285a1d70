#include "updater_main.h"

#include <exception>
#include <stdexcept>

#include "platform.h"
#include "status_file.h"

namespace pellbrook::updater {
namespace {

template <typename Mode, typename Argument>
int runMode(const Mode& mode, const Argument& argument) {
  if (!mode) throw std::runtime_error("Updater mode is not available");
  return mode(argument);
}

int dispatch(const UpdaterOptions& options, const UpdaterModes& modes) {
  if (hasOption(options, kSelfTestFlag)) return runMode(modes.selfTest, requireOption(options, kJobDirOption));
  if (hasOption(options, kWorkerFlag)) return runMode(modes.worker, options);
  if (hasOption(options, kBrokerFlag)) return runMode(modes.broker, options);
  throw std::runtime_error("Unknown updater mode");
}

void recordFailure(const UpdaterOptions& options, const char* message) {
  const auto jobDir = options.find(kJobDirOption);
  if (jobDir == options.end() || jobDir->second.empty()) return;
  try {
    // An error text from the system or a library may be in the local code
    // page; the record is UTF-8 whatever the locale.
    writeUpdateStatus(jobDir->second, "failed", platform::localTextToUtf8(message), kExitFailed);
  } catch (...) {
    // Nothing is left to report to: the exit code still says failed.
  }
}

}  // namespace

int updaterMain(const std::vector<std::u16string>& arguments, const UpdaterModes& modes) {
  const UpdaterOptions options = parseUpdaterArguments(arguments);
  try {
    return dispatch(options, modes);
  } catch (const std::exception& error) {
    recordFailure(options, error.what());
  } catch (...) {
    recordFailure(options, "Unexpected updater failure");
  }
  return kExitFailed;
}

}  // namespace pellbrook::updater
