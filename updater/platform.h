#pragma once
// What the updater takes from the operating system. The Win32 implementation
// is the product; the POSIX one lets the logic above it run in tests here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "guid.h"

namespace pellbrook::updater::platform {

// Replaces `to` by `from` in one step and flushes the move to disk.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The error of the last failed system call of this thread.
std::error_code lastSystemError();

// The system's text for an error, in UTF-8 whatever the locale. On Windows
// the text is asked for in UTF-16 and converted: the narrow forms (and the C++
// library's error_code::message) give it in the ANSI code page, GBK on a
// Chinese Windows, which no UTF-8 reader accepts.
std::string systemErrorText(const std::error_code& error);

// A narrow text from the system or a library, in the local code page, as
// UTF-8; a text that is UTF-8 already is kept as it is.
std::string localTextToUtf8(std::string_view text);

std::optional<Guid> generateGuid();

// Case-insensitive comparison as the file system compares names.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

// Whether this process runs with administrator rights; raises an error when
// the system cannot tell.
bool queryProcessElevation();

// A process opened for waiting and querying; closed when destroyed.
class ProcessHandle {
 public:
  struct Native;
  explicit ProcessHandle(std::unique_ptr<Native> native);
  ProcessHandle(ProcessHandle&&) noexcept;
  ProcessHandle& operator=(ProcessHandle&&) noexcept;
  ~ProcessHandle();

  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

struct ProcessEntry {
  std::uint32_t id = 0;
  std::u16string executableName;
};

// Every running process; nothing when the system list cannot be read.
std::optional<std::vector<ProcessEntry>> snapshotProcesses();

// Opens a process for synchronisation and limited query; nothing when it
// does not exist or access is denied.
std::optional<ProcessHandle> openProcessForQuery(std::uint32_t processId);

// True when the process ended within the time (0 polls).
bool waitForProcessExit(const ProcessHandle& process, std::uint32_t timeoutMilliseconds);

// The full path of the process's executable; nothing when it cannot be read.
std::optional<std::u16string> processImagePath(const ProcessHandle& process);

struct ProcessRun {
  std::uint32_t launchError = 0;  // the system error code; 0 when started
  int exitCode = 0;               // 1 when the code cannot be read; 0 when not waited for
};

// Starts `program` with the whole command line (the program's own quoted
// name first), without a console window, in `workingFolder` (the updater's
// own when empty).
ProcessRun startProcess(const std::filesystem::path& program, const std::u16string& commandLine,
                        const std::u16string& workingFolder, bool wait);

// Streaming SHA-256 from the system's crypto provider.
class Sha256Hash {
 public:
  using Digest = std::array<unsigned char, 32>;
  // Nothing when the provider or the hash object cannot be created.
  static std::unique_ptr<Sha256Hash> create();
  virtual ~Sha256Hash() = default;
  virtual bool update(const unsigned char* data, std::size_t size) = 0;
  virtual bool finish(Digest& digest) = 0;
};

// The two file-version double words of an executable's fixed version information.
struct FixedFileVersion {
  std::uint32_t mostSignificant = 0;
  std::uint32_t leastSignificant = 0;
};

enum class VersionReadFailure {
  noVersionInformation,  // none, or it cannot be read
  noFixedInformation,    // missing or shorter than the fixed record
};

std::variant<FixedFileVersion, VersionReadFailure> readFixedFileVersion(const std::filesystem::path& executable);

// What a folder entry is, read without following links.
enum class EntryKind {
  regularFile,
  folder,
  other,               // a device or another special file
  linkOrReparsePoint,  // a symbolic link, junction, mount point or other reparse point
  unreadable,          // its attributes cannot be read
};

EntryKind inspectEntry(const std::filesystem::path& path);

// Copies a file's contents over `to`, which may exist; the system's error when it fails.
std::error_code copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

enum class RegistryHive { localMachine, currentUser };

// Sets a string value (REG_SZ, with its terminating null) of an existing key
// in the 64-bit registry view; false when the key cannot be opened for
// setting values or the value cannot be written.
bool writeRegistryString(RegistryHive hive, const std::u16string& key, const std::u16string& valueName,
                         const std::u16string& value);

}  // namespace pellbrook::updater::platform
