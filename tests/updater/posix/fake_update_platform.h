#pragma once
// A simulated machine for the broker and the worker: processes, named events,
// the installation lock and a clock that moves only while the code under test
// waits, jumping to the next scripted moment. Files are real (a test folder).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update_platform.h"

namespace pellbrook::updater::testing {

struct FakeProcessState {
  std::uint32_t id = 0;
  std::u16string image;
  bool accessible = true;
  bool ended = false;
  std::uint32_t exitCode = 0;
  bool terminated = false;
};

struct StartedProgram {
  std::u16string program;
  std::u16string arguments;
  std::u16string workingFolder;
  bool contained = false;
};

struct ShownMessage {
  std::u16string title;
  std::u16string text;
};

class FakeUpdatePlatform final : public UpdatePlatform {
 public:
  using Action = std::function<void()>;

  // --- the script ---
  std::shared_ptr<FakeProcessState> addProcess(std::uint32_t id, const std::filesystem::path& image);
  // Runs `action` when the clock reaches `time` (milliseconds since the start).
  void at(std::uint64_t time, Action action);
  // Runs `action` `delay` milliseconds after the named event is first set.
  void afterSignal(const std::u16string& nameSuffix, std::uint64_t delay, Action action);
  void endProcess(const std::shared_ptr<FakeProcessState>& process, std::uint32_t exitCode);
  // A process from the elevated start, or the system error of a start that failed.
  std::function<ElevatedStart(const std::u16string& parameters)> onElevatedStart;
  // The process of a program start; may raise, as a failed start does.
  std::function<std::shared_ptr<FakeProcessState>(const StartedProgram&)> onStart;
  // Folder removals that fail before one succeeds, as while a process that
  // just ended still holds its working folder.
  int failingRemovals = 0;
  // Called when terminate() ends a process.
  std::function<void(FakeProcessState&)> onTerminate;
  void setEvent(const std::u16string& name);
  bool eventIsSet(const std::u16string& nameSuffix) const;
  // The full name of the event whose name ends with the suffix; empty when none.
  std::u16string eventName(const std::u16string& nameSuffix) const;

  bool elevated = false;
  bool lockHeldElsewhere = false;
  std::optional<std::u16string> programData;
  std::u16string ownImage;
  std::u16string registeredVersion;

  // --- what happened ---
  std::uint64_t now() const { return now_; }
  bool lockHeld() const { return lockHeld_; }
  // The longest single wait asked for while the installation lock was held.
  std::uint32_t longestWaitHoldingLock() const { return longestWaitHoldingLock_; }
  std::vector<StartedProgram> started;
  std::vector<std::u16string> elevatedParameters;
  std::vector<ShownMessage> messages;

  // --- UpdatePlatform ---
  bool isElevated() override { return elevated; }
  std::uint64_t tickCount() override { return now_; }
  void pause(std::uint32_t milliseconds) override { waitForAny({}, milliseconds); }
  std::optional<std::size_t> waitForAny(std::initializer_list<const Waitable*> objects,
                                        std::uint32_t timeoutMilliseconds) override;
  std::unique_ptr<UpdateProcess> openProcess(std::uint32_t processId) override;
  void ensureNoOtherAppInstance(const std::u16string& appExecutable, std::uint32_t exceptedProcessId) override;
  std::u16string ownImagePath() override { return ownImage; }
  ElevatedStart startElevated(const std::u16string& program, const std::u16string& parameters) override;
  std::unique_ptr<UpdateProcess> startProcess(const std::u16string& program, const std::u16string& arguments,
                                              const std::u16string& workingFolder, bool contained) override;
  std::unique_ptr<UpdateEvent> createEvent(const std::u16string& name) override;
  std::unique_ptr<UpdateEvent> openEvent(const std::u16string& name, EventAccess access) override;
  std::unique_ptr<InstallLock> createInstallLock(const std::u16string& name) override;
  std::optional<std::u16string> programDataFolder() override { return programData; }
  ProtectedFolderResult createProtectedFolder(const std::u16string& path) override;
  void showErrorMessage(const std::u16string& title, const std::u16string& text) override;
  std::u16string readRegisteredVersion() override { return registeredVersion; }
  void removeFolderTree(const std::u16string& path) override;

  std::unique_ptr<UpdateProcess> handleOf(const std::shared_ptr<FakeProcessState>& process);

 private:
  struct Trigger {
    std::u16string nameSuffix;
    std::uint64_t delay = 0;
    Action action;
  };

  void runDueActions();
  bool isSignalled(const Waitable* object) const;

  std::uint64_t now_ = 0;
  std::multimap<std::uint64_t, Action> actions_;
  std::vector<Trigger> triggers_;
  std::map<std::uint32_t, std::shared_ptr<FakeProcessState>> processes_;
  std::map<std::u16string, std::shared_ptr<bool>> events_;
  bool lockHeld_ = false;
  std::uint32_t longestWaitHoldingLock_ = 0;
  std::uint32_t nextProcessId_ = 5000;
};

// An executable as the POSIX version reader sees it: a fixed version record
// saying major.minor.build.revision, after a body that tells copies apart.
std::string executableOfVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                std::uint16_t revision, std::string_view body = "program");

}  // namespace pellbrook::updater::testing
