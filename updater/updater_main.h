#pragma once
// The entry: picks the mode from the command line and turns the error that
// ends a mode into a `failed` status record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "updater_options.h"

namespace pellbrook::updater {

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitCancelled = 2;

// Each mode returns the process exit code or raises an error.
struct UpdaterModes {
  std::function<int(const std::u16string& jobDir)> selfTest;
  std::function<int(const UpdaterOptions& options)> worker;
  std::function<int(const UpdaterOptions& options)> broker;
};

// `--self-test` wins over `--worker`, which wins over `--broker`.
int updaterMain(const std::vector<std::u16string>& arguments, const UpdaterModes& modes);

}  // namespace pellbrook::updater
