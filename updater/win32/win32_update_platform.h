#pragma once
// The broker's and the worker's view of Windows.
#include "update_platform.h"

namespace pellbrook::updater {

class Win32UpdatePlatform : public UpdatePlatform {
 public:
  bool isElevated() override;
  std::uint64_t tickCount() override;
  void pause(std::uint32_t milliseconds) override;
  std::optional<std::size_t> waitForAny(std::initializer_list<const Waitable*> objects,
                                        std::uint32_t timeoutMilliseconds) override;
  std::unique_ptr<UpdateProcess> openProcess(std::uint32_t processId) override;
  void ensureNoOtherAppInstance(const std::u16string& appExecutable, std::uint32_t exceptedProcessId) override;
  std::u16string ownImagePath() override;
  // ShellExecuteExW with the verb "runas": the system's elevation prompt.
  ElevatedStart startElevated(const std::u16string& program, const std::u16string& parameters) override;
  std::unique_ptr<UpdateProcess> startProcess(const std::u16string& program, const std::u16string& arguments,
                                              const std::u16string& workingFolder, bool contained) override;
  std::unique_ptr<UpdateEvent> createEvent(const std::u16string& name) override;
  std::unique_ptr<UpdateEvent> openEvent(const std::u16string& name, EventAccess access) override;
  std::unique_ptr<InstallLock> createInstallLock(const std::u16string& name) override;
  std::optional<std::u16string> programDataFolder() override;
  // Access rule "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)": system and administrators only.
  ProtectedFolderResult createProtectedFolder(const std::u16string& path) override;
  void showErrorMessage(const std::u16string& title, const std::u16string& text) override;
  std::u16string readRegisteredVersion() override;
};

// Before anything else loads a library: only the system folder is searched,
// never the folder of the program (the job folder, which the user can write).
void restrictLibrarySearchToSystemFolder();

}  // namespace pellbrook::updater
