/*
 * Simulates processes, events, the installation lock and time for the code under test. The clock
 * stands still until that code waits: waitForAny() runs the scripted actions that are due, looks
 * at the objects and then jumps to the next action or the deadline. Handles share their state with
 * the platform's maps, so an action that ends a process or sets an event is seen through handles
 * opened earlier. Starts and messages are recorded for the test to inspect.
 */
#include "fake_update_platform.h"

#include <stdexcept>

#include "little_endian.h"

namespace pellbrook::updater::testing {
namespace {

namespace fs = std::filesystem;

bool endsWith(const std::u16string& text, const std::u16string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Shares the process state but refers to the platform, which must outlive the handle.
class FakeProcessHandle final : public UpdateProcess {
 public:
  FakeProcessHandle(std::shared_ptr<FakeProcessState> state, FakeUpdatePlatform& platform)
      : state_(std::move(state)), platform_(platform) {}
  std::uint32_t id() const override { return state_->id; }
  std::uint32_t exitCode() const override { return state_->exitCode; }
  std::optional<std::u16string> imagePath() const override { return state_->image; }
  void terminate() override {
    if (state_->ended) return;
    state_->terminated = true;
    // Runs before the process counts as ended, so a callback that ends it with its own exit code
    // wins over the 1 below.
    if (platform_.onTerminate) platform_.onTerminate(*state_);
    platform_.endProcess(state_, 1);
  }
  const FakeProcessState& state() const { return *state_; }

 private:
  std::shared_ptr<FakeProcessState> state_;
  FakeUpdatePlatform& platform_;
};

// Nothing clears the flag, so an event once set satisfies later waits too.
class FakeEventHandle final : public UpdateEvent {
 public:
  explicit FakeEventHandle(std::shared_ptr<bool> set) : set_(std::move(set)) {}
  bool signal() override {
    *set_ = true;
    return true;
  }
  bool isSet() const { return *set_; }

 private:
  std::shared_ptr<bool> set_;
};

class FakeLock final : public InstallLock {
 public:
  // The flag is the platform's own: the lock is held exactly as long as this object lives.
  explicit FakeLock(bool& held) : held_(held) { held_ = true; }
  ~FakeLock() override { held_ = false; }
  FakeLock(const FakeLock&) = delete;
  FakeLock& operator=(const FakeLock&) = delete;

 private:
  bool& held_;
};

// A script that never lets the code under test finish would otherwise spin.
constexpr std::uint64_t kLongestRun = 24ull * 60 * 60 * 1000;

}  // namespace

std::shared_ptr<FakeProcessState> FakeUpdatePlatform::addProcess(std::uint32_t id, const fs::path& image) {
  auto process = std::make_shared<FakeProcessState>();
  process->id = id;
  process->image = image.u16string();
  processes_[id] = process;
  return process;
}

// Actions for the same time run in the order they were added; one for a past time runs at the next
// wait.
void FakeUpdatePlatform::at(std::uint64_t time, Action action) { actions_.emplace(time, std::move(action)); }

// The delay counts from the moment a wait notices the event, not from the moment it was set.
void FakeUpdatePlatform::afterSignal(const std::u16string& nameSuffix, std::uint64_t delay, Action action) {
  triggers_.push_back({nameSuffix, delay, std::move(action)});
}

void FakeUpdatePlatform::endProcess(const std::shared_ptr<FakeProcessState>& process, std::uint32_t exitCode) {
  // The first end decides the exit code.
  if (process->ended) return;
  process->ended = true;
  process->exitCode = exitCode;
}

// Takes the full name, not a suffix, and the event must already exist.
void FakeUpdatePlatform::setEvent(const std::u16string& name) {
  const auto found = events_.find(name);
  if (found == events_.end()) throw std::logic_error("no such event");
  *found->second = true;
}

// The first match in name order decides, even when it is not set, so a suffix should fit one
// event.
bool FakeUpdatePlatform::eventIsSet(const std::u16string& nameSuffix) const {
  for (const auto& [name, set] : events_) {
    if (endsWith(name, nameSuffix)) return *set;
  }
  return false;
}

std::u16string FakeUpdatePlatform::eventName(const std::u16string& nameSuffix) const {
  for (const auto& [name, set] : events_) {
    if (endsWith(name, nameSuffix)) return name;
  }
  return {};
}

// Triggers are looked at again after each action, because the action may have set an event. A
// trigger without delay thus runs within the same call.
void FakeUpdatePlatform::runDueActions() {
  for (;;) {
    // A set event fires its triggers, each once.
    for (auto trigger = triggers_.begin(); trigger != triggers_.end();) {
      if (eventIsSet(trigger->nameSuffix)) {
        at(now_ + trigger->delay, std::move(trigger->action));
        trigger = triggers_.erase(trigger);
      } else {
        ++trigger;
      }
    }
    const auto due = actions_.begin();
    if (due == actions_.end() || due->first > now_) return;
    // Taken out of the map before it runs, so an action that itself waits does not meet its own
    // entry again.
    Action action = std::move(due->second);
    actions_.erase(due);
    action();
  }
}

bool FakeUpdatePlatform::isSignalled(const Waitable* object) const {
  if (const auto* process = dynamic_cast<const FakeProcessHandle*>(object)) return process->state().ended;
  if (const auto* event = dynamic_cast<const FakeEventHandle*>(object)) return event->isSet();
  throw std::logic_error("not a waitable of this platform");
}

std::optional<std::size_t> FakeUpdatePlatform::waitForAny(std::initializer_list<const Waitable*> objects,
                                                          std::uint32_t timeoutMilliseconds) {
  // Records the timeout asked for, even if the wait ends sooner; pause() counts as well.
  if (lockHeld_ && timeoutMilliseconds > longestWaitHoldingLock_) longestWaitHoldingLock_ = timeoutMilliseconds;
  // With the clock at 1000 and a timeout of 500, an action at 1200 moves the clock there and the
  // objects are checked again. One at 1500 still runs before the timeout, and one at 1600 stays
  // for a later wait.
  const std::uint64_t deadline = now_ + timeoutMilliseconds;
  for (;;) {
    runDueActions();
    std::size_t index = 0;
    for (const Waitable* object : objects) {
      // When several objects are signalled, the first in the list wins.
      if (isSignalled(object)) return index;
      ++index;
    }
    const auto next = actions_.begin();
    if (next == actions_.end() || next->first > deadline) break;
    now_ = next->first;
  }
  now_ = deadline;
  if (now_ > kLongestRun) throw std::logic_error("the simulated run does not end");
  return std::nullopt;
}

std::unique_ptr<UpdateProcess> FakeUpdatePlatform::handleOf(const std::shared_ptr<FakeProcessState>& process) {
  return std::make_unique<FakeProcessHandle>(process, *this);
}

std::unique_ptr<UpdateProcess> FakeUpdatePlatform::openProcess(std::uint32_t processId) {
  const auto found = processes_.find(processId);
  // An ended process can still be opened, so its exit code stays readable.
  if (found == processes_.end() || !found->second->accessible) return nullptr;
  return handleOf(found->second);
}

void FakeUpdatePlatform::ensureNoOtherAppInstance(const std::u16string& appExecutable,
                                                  std::uint32_t exceptedProcessId) {
  for (const auto& [id, process] : processes_) {
    if (id == exceptedProcessId || process->ended) continue;
    // Compares the paths as text with dot segments removed; case matters here.
    if (fs::path(process->image).lexically_normal() == fs::path(appExecutable).lexically_normal()) {
      throw std::runtime_error("Another application instance is running; close it first");
    }
  }
}

ElevatedStart FakeUpdatePlatform::startElevated(const std::u16string& program, const std::u16string& parameters) {
  if (program != ownImage) throw std::logic_error("the worker is not the updater itself");
  elevatedParameters.push_back(parameters);
  if (!onElevatedStart) return {1223, nullptr};
  return onElevatedStart(parameters);
}

std::unique_ptr<UpdateProcess> FakeUpdatePlatform::startProcess(const std::u16string& program,
                                                                const std::u16string& arguments,
                                                                const std::u16string& workingFolder, bool contained) {
  const StartedProgram start{program, arguments, workingFolder, contained};
  // Recorded before onStart, so a start that raises is listed too.
  started.push_back(start);
  std::shared_ptr<FakeProcessState> process;
  if (onStart) process = onStart(start);
  if (!process) process = addProcess(nextProcessId_++, fs::path(program));
  // A process made by the callback may be unknown to the map until now; openProcess() needs the
  // entry.
  processes_[process->id] = process;
  return handleOf(process);
}

std::unique_ptr<UpdateEvent> FakeUpdatePlatform::createEvent(const std::u16string& name) {
  // Creating an existing name shares its flag as it stands and does not reset it.
  auto& event = events_[name];
  if (!event) event = std::make_shared<bool>(false);
  return std::make_unique<FakeEventHandle>(event);
}

std::unique_ptr<UpdateEvent> FakeUpdatePlatform::openEvent(const std::u16string& name, EventAccess) {
  const auto found = events_.find(name);
  if (found == events_.end()) return nullptr;
  return std::make_unique<FakeEventHandle>(found->second);
}

std::unique_ptr<InstallLock> FakeUpdatePlatform::createInstallLock(const std::u16string&) {
  // The name is ignored: there is one lock per platform.
  if (lockHeldElsewhere || lockHeld_) return nullptr;
  return std::make_unique<FakeLock>(lockHeld_);
}

ProtectedFolderResult FakeUpdatePlatform::createProtectedFolder(const std::u16string& path) {
  std::error_code error;
  // An existing folder makes create_directory return false, so it counts as not created.
  return fs::create_directory(fs::path(path), error) ? ProtectedFolderResult::created
                                                     : ProtectedFolderResult::notCreated;
}

void FakeUpdatePlatform::removeFolderTree(const std::u16string& path) {
  // With a value of 2 the first two calls throw and the third really removes the folder.
  if (failingRemovals > 0) {
    --failingRemovals;
    throw std::runtime_error("Cannot remove folder tree: busy");
  }
  UpdatePlatform::removeFolderTree(path);
}

void FakeUpdatePlatform::showErrorMessage(const std::u16string& title, const std::u16string& text) {
  messages.push_back({title, text});
}

std::string executableOfVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                std::uint16_t revision, std::string_view body) {
  std::string bytes = "MZ ";
  bytes += body;
  appendLittleEndian32(bytes, 0xFEEF04BD);  // signature
  appendLittleEndian32(bytes, 0x00010000);  // structure version
  // Widened before the shift, since a 16-bit value would be shifted as a signed int. Version
  // 2025.12 gives 0x07E9000C.
  appendLittleEndian32(bytes, (std::uint32_t{major} << 16) | minor);
  appendLittleEndian32(bytes, (std::uint32_t{build} << 16) | revision);
  // The 16 bytes above and 36 zeros make the full record of 52 bytes.
  bytes.resize(bytes.size() + 36, '\0');
  return bytes;
}

}  // namespace pellbrook::updater::testing
