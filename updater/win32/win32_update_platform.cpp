/*
 * Carries out the updater's platform operations on Win32: processes, named events, the install
 * lock, elevation, folders and the registry. Kernel objects come back in small classes that own
 * their handle through ScopedHandle, so dropping the returned pointer closes it. Processes and
 * events also implement Win32Waitable, through which waitForAny reaches the handles behind the
 * abstract objects it is given. A process started as contained can also carry a job object, which
 * terminate uses to end its descendants with it.
 */
#include "win32_update_platform.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

#include "processes.h"
#include "rollback.h"
#include "scoped_handle.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

// waitForAny finds this base by dynamic_cast, so a new kind of waitable object must derive from it
// as well.
class Win32Waitable {
 public:
  virtual ~Win32Waitable() = default;
  virtual HANDLE waitHandle() const = 0;
};

class Win32Process final : public UpdateProcess, public Win32Waitable {
 public:
  Win32Process(ScopedHandle process, ScopedHandle job) : process_(std::move(process)), job_(std::move(job)) {}
  HANDLE waitHandle() const override { return process_.get(); }
  std::uint32_t id() const override { return ::GetProcessId(process_.get()); }
  std::uint32_t exitCode() const override {
    // A process that is still running yields 259 (STILL_ACTIVE), so the code means something only
    // once a wait has seen the exit. A failed query counts as 1.
    DWORD code = 1;
    if (!::GetExitCodeProcess(process_.get(), &code)) code = 1;
    return code;
  }
  std::optional<std::u16string> imagePath() const override {
    std::vector<wchar_t> buffer(32768);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!::QueryFullProcessImageNameW(process_.get(), 0, buffer.data(), &length)) return std::nullopt;
    return fromWide(buffer.data(), length);
  }
  void terminate() override {
    // The job takes the process and its descendants in one call; the direct call after it covers a
    // process that has no job.
    if (job_) ::TerminateJobObject(job_.get(), 1);
    ::TerminateProcess(process_.get(), 1);
  }

 private:
  ScopedHandle process_;
  ScopedHandle job_;
};

class Win32Event final : public UpdateEvent, public Win32Waitable {
 public:
  explicit Win32Event(ScopedHandle event) : event_(std::move(event)) {}
  HANDLE waitHandle() const override { return event_.get(); }
  bool signal() override { return ::SetEvent(event_.get()) != 0; }

 private:
  ScopedHandle event_;
};

class Win32Lock final : public InstallLock {
 public:
  explicit Win32Lock(ScopedHandle mutex) : mutex_(std::move(mutex)) {}
  // Runs before the member closes the handle. A mutex belongs to the thread that acquired it, so
  // the lock must be destroyed on the thread that created it.
  ~Win32Lock() override { ::ReleaseMutex(mutex_.get()); }
  Win32Lock(const Win32Lock&) = delete;
  Win32Lock& operator=(const Win32Lock&) = delete;

 private:
  ScopedHandle mutex_;
};

// Takes over the raw handle; the caller must not close it.
std::unique_ptr<UpdateProcess> ownedProcess(HANDLE process, ScopedHandle job = {}) {
  return std::make_unique<Win32Process>(ScopedHandle(process), std::move(job));
}

// A job whose processes all end with terminate(); nothing when unavailable.
ScopedHandle containingJob(HANDLE process) {
  ScopedHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job || !::AssignProcessToJobObject(job.get(), process)) return {};
  return job;
}

}  // namespace

bool Win32UpdatePlatform::isElevated() { return isProcessElevated(); }

std::uint64_t Win32UpdatePlatform::tickCount() { return ::GetTickCount64(); }

void Win32UpdatePlatform::pause(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::optional<std::size_t> Win32UpdatePlatform::waitForAny(std::initializer_list<const Waitable*> objects,
                                                           std::uint32_t timeoutMilliseconds) {
  std::vector<HANDLE> handles;
  for (const Waitable* object : objects) {
    // A null object also ends up in the throw below, because the cast of a null pointer gives
    // null.
    const auto* waitable = dynamic_cast<const Win32Waitable*>(object);
    if (waitable == nullptr) throw std::logic_error("not a Windows object");
    handles.push_back(waitable->waitHandle());
  }
  // FALSE waits for any one object. If several are signalled, the lowest index is returned, so the
  // order of the list sets the priority.
  const DWORD result =
      ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeoutMilliseconds);
  // With two objects, results 0 and 1 are their positions in the list, while WAIT_TIMEOUT (258)
  // and WAIT_FAILED fall through to nothing.
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) return result - WAIT_OBJECT_0;
  return std::nullopt;
}

std::unique_ptr<UpdateProcess> Win32UpdatePlatform::openProcess(std::uint32_t processId) {
  // These rights allow waiting and querying, not termination.
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return nullptr;
  return ownedProcess(process);
}

void Win32UpdatePlatform::ensureNoOtherAppInstance(const std::u16string& appExecutable,
                                                   std::uint32_t exceptedProcessId) {
  // The qualifier is needed: the bare name would find this member function and recurse without
  // end.
  updater::ensureNoOtherAppInstance(appExecutable, exceptedProcessId);
}

std::u16string Win32UpdatePlatform::ownImagePath() {
  std::vector<wchar_t> buffer(32768);
  DWORD length = static_cast<DWORD>(buffer.size());
  if (!::QueryFullProcessImageNameW(::GetCurrentProcess(), 0, buffer.data(), &length)) {
    throw std::runtime_error("Cannot inspect application process");
  }
  return fromWide(buffer.data(), length);
}

ElevatedStart Win32UpdatePlatform::startElevated(const std::u16string& program, const std::u16string& parameters) {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof(execute);
  // NOCLOSEPROCESS makes the call return a process handle, which is then ours to close. NOASYNC
  // makes it finish its work before returning, so the calling thread needs no message loop.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"runas";
  execute.lpFile = asWide(program);
  execute.lpParameters = asWide(parameters);
  execute.nShow = SW_HIDE;
  // Declining the elevation prompt arrives here as ERROR_CANCELLED (1223).
  if (!::ShellExecuteExW(&execute)) return {::GetLastError(), nullptr};
  // The call can succeed without yielding a process. There would be nothing to wait on, so it is
  // reported as an error.
  if (execute.hProcess == nullptr) return {ERROR_INVALID_HANDLE, nullptr};
  return {0, ownedProcess(execute.hProcess)};
}

std::unique_ptr<UpdateProcess> Win32UpdatePlatform::startProcess(const std::u16string& program,
                                                                 const std::u16string& arguments,
                                                                 const std::u16string& workingFolder, bool contained) {
  const std::u16string commandLine = buildProcessCommandLine(program, arguments);
  std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // Suspended until it is in its job, so nothing it starts escapes.
  const DWORD flags = CREATE_NO_WINDOW | (contained ? CREATE_SUSPENDED : 0);
  if (!::CreateProcessW(asWide(program), mutableCommandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        workingFolder.empty() ? nullptr : asWide(workingFolder), &startup, &started)) {
    throw std::runtime_error("Process launch failed: " + std::to_string(::GetLastError()));
  }
  const ScopedHandle thread(started.hThread);
  ScopedHandle job;
  if (contained) {
    // If the job cannot be set up, it stays empty and the process is resumed all the same;
    // terminate then ends just the process itself.
    job = containingJob(started.hProcess);
    ::ResumeThread(thread.get());
  }
  return ownedProcess(started.hProcess, std::move(job));
}

std::unique_ptr<UpdateEvent> Win32UpdatePlatform::createEvent(const std::u16string& name) {
  // Manual reset and initially unset: once signalled it stays so, and every waiter sees it.
  ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, asWide(name)));
  if (!event) return nullptr;
  return std::make_unique<Win32Event>(std::move(event));
}

std::unique_ptr<UpdateEvent> Win32UpdatePlatform::openEvent(const std::u16string& name, EventAccess access) {
  // The event gets one right only: opened for signalling it cannot be waited on, and opened
  // otherwise its signal() returns false.
  const DWORD rights = access == EventAccess::signal ? EVENT_MODIFY_STATE : SYNCHRONIZE;
  ScopedHandle event(::OpenEventW(rights, FALSE, asWide(name)));
  if (!event) return nullptr;
  return std::make_unique<Win32Event>(std::move(event));
}

std::unique_ptr<InstallLock> Win32UpdatePlatform::createInstallLock(const std::u16string& name) {
  ScopedHandle mutex(::CreateMutexW(nullptr, TRUE, asWide(name)));
  // An existing mutex still yields a valid handle, but without ownership, so only the last error
  // tells the two cases apart. It must be read before another API call can overwrite it. Returning
  // here closes the handle and leaves the holder's lock untouched.
  if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
  return std::make_unique<Win32Lock>(std::move(mutex));
}

std::optional<std::u16string> Win32UpdatePlatform::programDataFolder() {
  PWSTR folder = nullptr;
  const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &folder);
  std::optional<std::u16string> path;
  // The text is copied before the buffer is freed below, which has to happen whether or not the
  // call succeeded.
  if (SUCCEEDED(found) && folder != nullptr) path = fromWide(folder);
  ::CoTaskMemFree(folder);
  return path;
}

ProtectedFolderResult Win32UpdatePlatform::createProtectedFolder(const std::u16string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // P keeps out entries inherited from the parent folder, and OICI passes the two full-access
  // entries on to files and subfolders created inside.
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                              SDDL_REVISION_1, &descriptor, nullptr)) {
    return ProtectedFolderResult::noAccessRule;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor;
  // Fails if the folder already exists, so "created" means that it is new and had this access rule
  // from the start.
  const BOOL created = ::CreateDirectoryW(asWide(path), &attributes);
  ::LocalFree(descriptor);
  return created ? ProtectedFolderResult::created : ProtectedFolderResult::notCreated;
}

void Win32UpdatePlatform::showErrorMessage(const std::u16string& title, const std::u16string& text) {
  ::MessageBoxW(nullptr, asWide(text), asWide(title), MB_OK | MB_ICONERROR);
}

// An empty result stands for a missing key or value, a type other than REG_SZ, or a text too long
// for the buffer.
std::u16string Win32UpdatePlatform::readRegisteredVersion() {
  const RegisteredVersionValue where = installedRegisteredVersion();
  HKEY key = nullptr;
  const HKEY root = where.hive == platform::RegistryHive::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  // The 64-bit view is named explicitly, so a 32-bit build would read the same key.
  if (::RegOpenKeyExW(root, asWide(where.key), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t buffer[512] = {};  // 1024 bytes
  DWORD type = 0;
  DWORD size = sizeof(buffer);
  const LONG read = ::RegQueryValueExW(key, asWide(where.valueName), nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer), &size);
  ::RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return {};
  // The size is in bytes and includes any stored terminator, which the registry does not
  // guarantee. "1.2.3" stored with one gives 12 bytes, so 6 characters, trimmed to 5 below.
  std::size_t length = size / sizeof(wchar_t);
  while (length > 0 && buffer[length - 1] == L'\0') --length;
  return fromWide(buffer, length);
}

// Holds for the whole process but does not touch libraries already loaded, which is why wWinMain
// calls it first.
void restrictLibrarySearchToSystemFolder() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace pellbrook::updater
