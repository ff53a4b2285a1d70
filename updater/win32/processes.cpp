/*
 * Process queries and launches over Win32: whether this process is elevated, which processes run,
 * and opening, waiting on, naming and starting one. openProcessForQuery hands out a ProcessHandle
 * that owns its kernel handle through Native, and waitForProcessExit and processImagePath work on
 * that handle. The elevation query throws on failure, while the others report it in their return
 * value.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <stdexcept>
#include <vector>

#include "platform.h"
#include "scoped_handle.h"
#include "wide_text.h"

namespace pellbrook::updater::platform {

struct ProcessHandle::Native {
  ScopedHandle handle;
};

ProcessHandle::ProcessHandle(std::unique_ptr<Native> native) : native_(std::move(native)) {}
// Defaulted here, below the definition of Native, because destroying a unique_ptr to it needs the
// complete type.
ProcessHandle::ProcessHandle(ProcessHandle&&) noexcept = default;
ProcessHandle& ProcessHandle::operator=(ProcessHandle&&) noexcept = default;
ProcessHandle::~ProcessHandle() = default;

bool queryProcessElevation() {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
    throw std::runtime_error("Cannot inspect process token");
  }
  const ScopedHandle token(rawToken);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size)) {
    throw std::runtime_error("Cannot inspect elevation");
  }
  return elevation.TokenIsElevated != 0;
}

std::optional<std::vector<ProcessEntry>> snapshotProcesses() {
  const ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return std::nullopt;
  std::vector<ProcessEntry> entries;
  do {
    entries.push_back({entry.th32ProcessID, fromWide(entry.szExeFile)});
  } while (::Process32NextW(snapshot.get(), &entry));
  return entries;
}

std::optional<ProcessHandle> openProcessForQuery(std::uint32_t processId) {
  // SYNCHRONIZE is what waitForProcessExit needs, the query right what processImagePath needs.
  ScopedHandle handle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!handle) return std::nullopt;
  return ProcessHandle(std::make_unique<ProcessHandle::Native>(ProcessHandle::Native{std::move(handle)}));
}

bool waitForProcessExit(const ProcessHandle& process, std::uint32_t timeoutMilliseconds) {
  // False means a timeout or a failed wait alike.
  return ::WaitForSingleObject(process.native().handle.get(), timeoutMilliseconds) == WAIT_OBJECT_0;
}

std::optional<std::u16string> processImagePath(const ProcessHandle& process) {
  std::vector<wchar_t> buffer(32768);
  // Goes in as the buffer's capacity and comes back as the number of characters written, without
  // the terminator.
  DWORD length = static_cast<DWORD>(buffer.size());
  if (!::QueryFullProcessImageNameW(process.native().handle.get(), 0, buffer.data(), &length)) return std::nullopt;
  return fromWide(buffer.data(), length);
}

ProcessRun startProcess(const std::filesystem::path& program, const std::u16string& commandLine,
                        const std::u16string& workingFolder, bool wait) {
  // CreateProcessW may write into the command line buffer.
  std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, workingFolder.empty() ? nullptr : asWide(workingFolder), &startup, &started)) {
    return {::GetLastError(), 0};
  }
  // Closing these handles does not end the child, so without wait it simply runs on.
  const ScopedHandle process(started.hProcess);
  const ScopedHandle thread(started.hThread);
  if (!wait) return {};

  ::WaitForSingleObject(process.get(), INFINITE);
  // An exit code that cannot be read counts as 1, so it never passes for success.
  DWORD exitCode = 1;
  if (!::GetExitCodeProcess(process.get(), &exitCode)) exitCode = 1;
  return {0, static_cast<int>(exitCode)};
}

}  // namespace pellbrook::updater::platform
