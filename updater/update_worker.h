#pragma once
// The elevated half of the updater: stages and checks the installer in a
// protected folder, waits for the broker's go-ahead, backs up the program,
// runs the installer silently within a time limit, checks the result and
// rolls back on failure.
#include <cstdint>
#include <string>
#include <string_view>

#include "update_platform.h"
#include "updater_options.h"

namespace pellbrook::updater {

inline constexpr std::u16string_view kInstallLockName = u"Global\\PellbrookUpdateInstall";
inline constexpr std::uint32_t kCommitLimitMilliseconds = 180000;
inline constexpr std::uint32_t kAppGoneLimitMilliseconds = 10000;
// Generous for a silent installation of the app; an installer still running
// then is ended and the previous program restored.
inline constexpr std::uint32_t kInstallerLimitMilliseconds = 30u * 60u * 1000u;
// How long an ended installer may take to be gone before the rollback starts.
inline constexpr std::uint32_t kInstallerStopLimitMilliseconds = 30000;

// The installer's silent command line after its own quoted path.
std::u16string buildInstallerArguments(const std::u16string& installDir, const std::u16string& logFile);

// 0 installed and verified, 1 failed and rolled back, 2 cancelled because the
// app did not exit; raises an error for failures that touched nothing.
int runUpdateWorker(const UpdaterOptions& options, UpdatePlatform& platform);

}  // namespace pellbrook::updater
