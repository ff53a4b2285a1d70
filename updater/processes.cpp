/*
 * Starts programs, answers whether the updater runs elevated and looks for running copies of the
 * app, all on top of the platform layer. ensureNoOtherAppInstance ties the helpers together: it
 * narrows the process list by name, then compares full image paths through queryProcessImagePath
 * and isSamePath. The elevation override is shared by the whole process until it is set again.
 */
#include "processes.h"

#include <filesystem>
#include <stdexcept>

#include "command_line.h"
#include "file_operations.h"

namespace pellbrook::updater {
namespace {

std::optional<bool>& elevationOverride() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

// Only the program is quoted here; the arguments text must already be quoted as the started
// program expects.
std::u16string buildProcessCommandLine(std::u16string_view program, std::u16string_view arguments) {
  return quoteCommandLineArgument(program) + u" " + std::u16string(arguments);
}

int runProcessAndWait(const std::u16string& program, const std::u16string& arguments,
                      const std::u16string& workingFolder, bool wait) {
  const platform::ProcessRun run =
      platform::startProcess(program, buildProcessCommandLine(program, arguments), workingFolder, wait);
  // A program that starts and then fails raises nothing here; its exit code goes back to the
  // caller.
  if (run.launchError != 0) {
    throw std::runtime_error("Process launch failed: " + std::to_string(run.launchError));
  }
  return run.exitCode;
}

bool isProcessElevated() {
  // This tests whether an override is set, not its value, so an override of false also wins over
  // the system's answer.
  if (elevationOverride()) return *elevationOverride();
  return platform::queryProcessElevation();
}

void overrideProcessElevation(std::optional<bool> elevated) { elevationOverride() = elevated; }

void ensureNoOtherAppInstance(const std::u16string& appExecutable, std::uint32_t exceptedProcessId) {
  const auto processes = platform::snapshotProcesses();
  if (!processes) throw std::runtime_error("Cannot enumerate running applications");
  for (const platform::ProcessEntry& entry : *processes) {
    if (exceptedProcessId != 0 && entry.id == exceptedProcessId) continue;
    if (!platform::equalsIgnoringCase(entry.executableName, kAppExecutableName)) continue;
    const auto process = platform::openProcessForQuery(entry.id);
    // A process with the app's name that cannot be opened may be the app itself, so it counts as a
    // conflict.
    if (!process) throw std::runtime_error("Another application instance is inaccessible; close it first");
    // A zero timeout only polls; a process that ended since the snapshot is no conflict.
    if (platform::waitForProcessExit(*process, 0)) continue;
    if (isSamePath(queryProcessImagePath(*process), appExecutable)) {
      throw std::runtime_error("Another application instance is running; close it first");
    }
  }
}

std::u16string queryProcessImagePath(const platform::ProcessHandle& process) {
  auto path = platform::processImagePath(process);
  if (!path) throw std::runtime_error("Cannot inspect application process");
  return std::move(*path);
}

bool isSamePath(const std::u16string& a, const std::u16string& b) {
  namespace fs = std::filesystem;
  const auto resolved = [](const std::u16string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    if (error) throw FileSystemError("resolve path", error, fs::path(path));
    return canonical.lexically_normal().u16string();
  };
  return platform::equalsIgnoringCase(resolved(a), resolved(b));
}

}  // namespace pellbrook::updater
