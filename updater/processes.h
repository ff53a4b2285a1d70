#pragma once
// Starting programs, the elevation test and the scan for running copies of the app.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace pellbrook::updater {

inline constexpr std::u16string_view kAppExecutableName = u"pellbrook.exe";

// The quoted program, one blank, then the arguments text as given.
std::u16string buildProcessCommandLine(std::u16string_view program, std::u16string_view arguments);

// The program's exit code when `wait` is set, else 0. Fails with
// "Process launch failed: <code>".
int runProcessAndWait(const std::u16string& program, const std::u16string& arguments,
                      const std::u16string& workingFolder, bool wait);

// Whether the updater runs elevated. Wine reports every process as elevated,
// so tests fix the answer with overrideProcessElevation.
bool isProcessElevated();
void overrideProcessElevation(std::optional<bool> elevated);

// Fails when a copy of the app from `appExecutable` runs, other than the
// excepted process (0 excepts none). Copies from other folders are ignored.
void ensureNoOtherAppInstance(const std::u16string& appExecutable, std::uint32_t exceptedProcessId);

// Fails with "Cannot inspect application process".
std::u16string queryProcessImagePath(const platform::ProcessHandle& process);

// Both paths resolved (existing part canonical, the rest appended, "." and
// ".." removed) and compared ignoring case. Resolution failures raise a
// file-system error.
bool isSamePath(const std::u16string& a, const std::u16string& b);

}  // namespace pellbrook::updater
