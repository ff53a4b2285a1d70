/*
 * Lists, opens, watches and starts processes through Linux's /proc, pidfds and posix_spawn. A
 * caller takes an id from snapshotProcesses, turns it into a ProcessHandle with
 * openProcessForQuery, and passes that handle to waitForProcessExit or processImagePath.
 * startProcess stands apart: it gives back a result and no handle.
 */
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_line.h"
#include "platform.h"
#include "text_encoding.h"

extern char** environ;

namespace pellbrook::updater::platform {

// A pidfd: pollable until the process ends, even before it is reaped.
struct ProcessHandle::Native {
  pid_t id = 0;
  int descriptor = -1;
  ~Native() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

// The special members are defined here, where Native is complete, because unique_ptr needs the
// full type to delete it.
ProcessHandle::ProcessHandle(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ProcessHandle::ProcessHandle(ProcessHandle&&) noexcept = default;
ProcessHandle& ProcessHandle::operator=(ProcessHandle&&) noexcept = default;
ProcessHandle::~ProcessHandle() = default;

bool queryProcessElevation() { return ::geteuid() == 0; }

std::optional<std::vector<ProcessEntry>> snapshotProcesses() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::vector<ProcessEntry> entries;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    // Process folders have purely numeric names: "1234" passes, while "self" has no digits to read
    // and "12ab" leaves text behind.
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    // The short name that the kernel keeps, as a process list shows it.
    std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
    std::string name;
    if (!std::getline(comm, name)) continue;  // ended meanwhile
    // The kernel keeps at most 15 characters of this name; pellbrook.exe, which
    // ensureNoOtherAppInstance looks for, has 13 and fits.
    entries.push_back({static_cast<std::uint32_t>(id), fromUtf8(name)});
  }
  ::closedir(proc);
  return entries;
}

std::optional<ProcessHandle> openProcessForQuery(std::uint32_t processId) {
  const auto id = static_cast<pid_t>(processId);
  const long descriptor = ::syscall(SYS_pidfd_open, id, 0);
  if (descriptor < 0) return std::nullopt;
  auto native = std::make_unique<ProcessHandle::Native>();
  native->id = id;
  native->descriptor = static_cast<int>(descriptor);
  return ProcessHandle(std::move(native));
}

bool waitForProcessExit(const ProcessHandle& process, std::uint32_t timeoutMilliseconds) {
  pollfd poller{process.native().descriptor, POLLIN, 0};
  int ready = 0;
  // A signal can interrupt poll before the process ends; without the retry that would count as
  // still running.
  do {
    ready = ::poll(&poller, 1, static_cast<int>(timeoutMilliseconds));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

std::optional<std::u16string> processImagePath(const ProcessHandle& process) {
  std::error_code error;
  const auto target =
      std::filesystem::read_symlink("/proc/" + std::to_string(process.native().id) + "/exe", error);
  if (error) return std::nullopt;
  return fromUtf8(target.string());
}

ProcessRun startProcess(const std::filesystem::path& program, const std::u16string& commandLine,
                        const std::u16string& workingFolder, bool wait) {
  // The same command line as on Windows, split by the same rules.
  std::vector<std::string> arguments;
  for (const std::u16string& argument : splitCommandLine(commandLine)) arguments.push_back(toUtf8(argument));
  // The pointers are taken only once `arguments` is complete, since a growing vector moves its
  // strings and would leave them dangling.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = toUtf8(workingFolder);
  // Only the child changes folder; the updater stays in its own.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  // posix_spawn returns its error code directly, so errno is not consulted.
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return {static_cast<std::uint32_t>(error), 0};
  if (!wait) return {};

  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A child that exits with 3 gives 3; one killed by a signal has no exit code and gives 1.
  const bool exited = waited == child && WIFEXITED(status);
  return {0, exited ? WEXITSTATUS(status) : 1};
}

}  // namespace pellbrook::updater::platform
