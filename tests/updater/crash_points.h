#pragma once
// Work stopped at each of its file steps in turn, as by a crash or a power cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_operations.h"
#include "temp_folder.h"

namespace pellbrook::updater::testing {

class CrashPointReset {
 public:
  explicit CrashPointReset(int step) { simulateCrashAtStep(step); }
  ~CrashPointReset() { simulateCrashAtStep(std::nullopt); }
  CrashPointReset(const CrashPointReset&) = delete;
  CrashPointReset& operator=(const CrashPointReset&) = delete;
};

// For each step in turn: a fresh folder, `setup`, `action` stopped at that
// step, then `check` of what is left. Returns how many steps `action` has.
template <typename Setup, typename Action, typename Check>
int crashAtEveryStep(Setup setup, Action action, Check check) {
  for (int step = 1; step < 1000; ++step) {
    TempFolder folder;
    setup(folder.path());
    bool crashed = false;
    {
      CrashPointReset crashAt(step);
      try {
        action(folder.path());
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
    }
    if (!crashed) return step - 1;
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    check(folder.path());
    if (::testing::Test::HasFailure()) return step;
  }
  ADD_FAILURE() << "the work never ran through";
  return 0;
}

}  // namespace pellbrook::updater::testing
