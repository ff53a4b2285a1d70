/*
 * Leads an update from the side without administrator rights, as a chain of stages that each
 * return the next one. It checks the running app, starts an elevated worker, waits for its ready
 * event and for the app to exit, then signals commit, waits for the worker and starts the app
 * again. The order is binding, because later stages use the paths, processes and events that
 * earlier ones stored. The outcome travels in exitCode_ and in the job folder's status record,
 * where a final state left by the worker is kept when the worker has ended.
 */
#include "update_broker.h"

#include <memory>
#include <stdexcept>

#include "command_line.h"
#include "file_operations.h"
#include "guid.h"
#include "number_reading.h"
#include "processes.h"
#include "status_file.h"
#include "updater_main.h"

namespace pellbrook::updater {
namespace {

constexpr std::uint32_t kElevationDeclined = 1223;

class UpdateBroker {
 public:
  UpdateBroker(const UpdaterOptions& options, UpdatePlatform& platform) : options_(options), platform_(platform) {}

  int run() {
    Stage stage = Stage::checking;
    while (stage != Stage::finished) stage = advance(stage);
    return exitCode_;
  }

 private:
  // relaunching is entered only after the app's exit was seen. Every earlier end goes straight to
  // finished, so an app that is still running is not started a second time.
  enum class Stage { checking, startingWorker, awaitingReady, awaitingAppExit, committed, relaunching, finished };

  Stage advance(Stage stage) {
    switch (stage) {
      case Stage::checking: return check();
      case Stage::startingWorker: return startWorker();
      case Stage::awaitingReady: return awaitReady();
      case Stage::awaitingAppExit: return awaitAppExit();
      case Stage::committed: return awaitWorker();
      case Stage::relaunching: return relaunch();
      case Stage::finished: break;
    }
    return Stage::finished;
  }

  Stage finish(int exitCode) {
    exitCode_ = exitCode;
    return Stage::finished;
  }

  void record(std::string_view state, const std::string& message, std::int32_t exitCode) {
    writeUpdateStatus(jobDir_, state, message, exitCode);
  }

  // Failures here are thrown out of run() and leave no status record; at the first of them jobDir_
  // is not even set.
  Stage check() {
    if (platform_.isElevated()) {
      throw std::runtime_error("Start the application without administrator privileges before updating");
    }
    jobDir_ = requireOption(options_, kJobDirOption);
    installDir_ = requireOption(options_, u"--install-dir");
    const std::uint32_t appId = readUnsigned32(requireOption(options_, u"--parent-pid"));
    appExecutable_ = underFolder(installDir_, kAppExecutableName).u16string();

    // The process is opened before its image path is compared, and the same object is waited on
    // later. The wait therefore concerns the process that was checked, not another that came to
    // use the same id.
    app_ = platform_.openProcess(appId);
    if (!app_) throw std::runtime_error("Update parent does not match installation directory");
    const auto image = app_->imagePath();
    if (!image) throw std::runtime_error("Cannot inspect application process");
    if (!isSamePath(*image, appExecutable_)) {
      throw std::runtime_error("Update parent does not match installation directory");
    }
    platform_.ensureNoOtherAppInstance(appExecutable_, appId);

    // Both event names share a base made for this run. The events must exist before the worker
    // starts, since it receives only the base and derives its part of the hand-shake from that.
    eventBase_ = std::u16string(kHandshakePrefix) + createUpdateJobId();
    ready_ = platform_.createEvent(handshakeEventName(eventBase_, kReadyEventSuffix));
    commit_ = platform_.createEvent(handshakeEventName(eventBase_, kCommitEventSuffix));
    if (!ready_ || !commit_) throw std::runtime_error("Cannot initialize update handshake");
    return Stage::startingWorker;
  }

  Stage startWorker() {
    const std::u16string parameters = buildWorkerParameters(eventBase_, options_);
    ElevatedStart start = platform_.startElevated(platform_.ownImagePath(), parameters);
    // A declined prompt is the user's choice, so it counts as cancelled and not as failed. The
    // record carries the system's code 1223, while the broker itself returns kExitCancelled.
    if (start.error == kElevationDeclined) {
      record("cancelled", "Administrator authorization cancelled", static_cast<std::int32_t>(kElevationDeclined));
      return finish(kExitCancelled);
    }
    // Without a process there is nothing to wait for later, so a missing one is a failure even
    // when error is 0.
    if (start.error != 0 || !start.process) {
      record("failed", "Authorization failed", static_cast<std::int32_t>(start.error));
      return finish(kExitFailed);
    }
    worker_ = std::move(start.process);
    return Stage::awaitingReady;
  }

  Stage awaitReady() {
    // The result is the position in this list: 0 for the ready event, 1 for the ended worker, and
    // no value when the time ran out. Changing the order of the list would change the meaning of
    // the test below.
    const auto signalled = platform_.waitForAny({ready_.get(), worker_.get()}, kWorkerReadyLimitMilliseconds);
    if (signalled == 0u) {
      record("ready", "Authorized helper is waiting for application exit", 0);
      return Stage::awaitingAppExit;
    }
    // A worker that failed its checks has said why; one that died or hung
    // after its `authorized` record has not, and the app must not be left
    // reading that record.
    const std::string state = readUpdateState(jobDir_);
    if (!isFinalUpdateState(state)) {
      // An exit code can be quoted only from a worker that has ended, so a timeout gets the
      // general text. So does a worker that ended without leaving any state. On all these paths
      // commit_ stays unsignalled.
      const bool ended = signalled.has_value();
      record("failed",
             ended && !state.empty() ? workerEndedText("Upgrade helper ended before it was ready")
                                     : std::string("Upgrade helper did not become ready"),
             kExitFailed);
    }
    return finish(kExitFailed);
  }

  Stage awaitAppExit() {
    const std::u16string cancelFile = underFolder(jobDir_, u"cancel").u16string();
    const std::uint64_t deadline = platform_.tickCount() + kAppExitLimitMilliseconds;
    while (platform_.tickCount() < deadline) {
      // Looked at before each wait for the app, and no longer once its exit was seen. No record is
      // written here; if the worker had already ended, the result is failed, because the update
      // could not have gone ahead anyway.
      if (platform_.fileExists(cancelFile)) return finish(workerEnded_ ? kExitFailed : kExitCancelled);
      // A limit of 0 only asks whether the worker has ended. The loop goes on afterwards, since
      // the app may still be closing and must then be started again; workerEnded_ keeps the end
      // from being recorded twice.
      if (!workerEnded_ && platform_.waitForAny({worker_.get()}, 0)) recordEarlyWorkerEnd();
      // This wait also sets the pace of the loop, so the cancel file and the worker are looked at
      // about once per kAppExitPollMilliseconds.
      if (platform_.waitForAny({app_.get()}, kAppExitPollMilliseconds)) {
        // Without a worker nothing is installed, but the app that is now
        // closing still comes back.
        return workerEnded_ ? Stage::relaunching : Stage::committed;
      }
    }
    // Both give up after 180 s; the worker's record of it is the one to keep.
    if (!workerEnded_ && platform_.waitForAny({worker_.get()}, 0)) recordEarlyWorkerEnd();
    if (workerEnded_) return finish(kExitFailed);
    record("cancelled", "Application did not exit; update cancelled", kExitCancelled);
    return finish(kExitCancelled);
  }

  // The worker ended before it was allowed to install: its own final record
  // stands; without one, the app would read `ready` for good.
  void recordEarlyWorkerEnd() {
    // Set here because the path to relaunching then skips awaitWorker, which otherwise decides the
    // exit code.
    workerEnded_ = true;
    exitCode_ = kExitFailed;
    if (!isFinalUpdateState(readUpdateState(jobDir_))) {
      record("failed", workerEndedText("Upgrade helper ended before installation"), kExitFailed);
    }
  }

  Stage awaitWorker() {
    // Given only after the app's process has ended, so the worker does not replace program files
    // that the app still has in use.
    commit_->signal();
    if (!platform_.waitForAny({worker_.get()}, kWorkerFinishLimitMilliseconds)) {
      record("failed", "Upgrade helper did not finish within " +
                           std::to_string(kWorkerFinishLimitMilliseconds / 60000) + " minutes",
             kExitFailed);
      exitCode_ = kExitFailed;
      return Stage::relaunching;
    }
    // The result is taken from the record and not from the worker's exit code, which appears only
    // in the message. A worker that ended with the record still at `ready`, or with none, counts
    // as failed.
    const std::string state = readUpdateState(jobDir_);
    if (state == "succeeded") {
      exitCode_ = kExitSucceeded;
    } else if (state == "cancelled") {
      exitCode_ = kExitCancelled;
    } else {
      if (state != "failed") record("failed", workerEndedText("Upgrade helper ended unexpectedly"), kExitFailed);
      exitCode_ = kExitFailed;
    }
    return Stage::relaunching;
  }

  Stage relaunch() {
    try {
      platform_.startProcess(appExecutable_, u"", installDir_, false);
    } catch (const std::exception&) {
      // The record tells what became of the installation; that the app did
      // not come back does not change it.
    }
    // Shown after a cancelled update as well as a failed one, and after the attempt to start the
    // app, so a failed start does not suppress it.
    if (exitCode_ != kExitSucceeded) platform_.showErrorMessage(kUpdateMessageTitle, readUpdateStatus(jobDir_));
    return Stage::finished;
  }

  // Call it only once a wait has shown that the worker ended; until then there is no final exit
  // code to quote.
  std::string workerEndedText(const std::string& what) const {
    return what + "; exit code=" + std::to_string(worker_->exitCode());
  }

  // Both are references, so the caller's objects must outlive the broker. runUpdateBroker keeps to
  // this by using a temporary for the length of one call.
  const UpdaterOptions& options_;
  UpdatePlatform& platform_;
  std::u16string jobDir_;
  std::u16string installDir_;
  std::u16string appExecutable_;
  std::u16string eventBase_;
  std::unique_ptr<UpdateProcess> app_;
  std::unique_ptr<UpdateProcess> worker_;
  std::unique_ptr<UpdateEvent> ready_;
  std::unique_ptr<UpdateEvent> commit_;
  bool workerEnded_ = false;
  // Stays failed until a stage decides otherwise.
  int exitCode_ = kExitFailed;
};

}  // namespace

std::u16string handshakeEventName(const std::u16string& base, std::u16string_view suffix) {
  std::u16string name = base;
  name += suffix;
  return name;
}

// Gives `--worker`, the event option with its base, then each remaining option as name and value.
// Only values are quoted, so a folder with spaces stays one argument. The broker flag is left out
// because this command line starts the other role.
std::u16string buildWorkerParameters(const std::u16string& eventBase, const UpdaterOptions& options) {
  std::u16string parameters = u"--worker ";
  const auto append = [&parameters](std::u16string_view name, const std::u16string& value) {
    parameters += name;
    parameters += u' ';
    parameters += quoteCommandLineArgument(value);
  };
  append(kEventOption, eventBase);
  for (const auto& [name, value] : options) {
    // The hand-shake name is the broker's own, whatever the app passed.
    if (name == kBrokerFlag || name == kEventOption) continue;
    parameters += u' ';
    append(name, value);
  }
  return parameters;
}

// Any other text, such as `ready`, `authorized` or an empty state, means that the outcome is still
// open and the broker has to write one if the worker is gone.
bool isFinalUpdateState(std::string_view state) {
  return state == "succeeded" || state == "failed" || state == "cancelled";
}

int runUpdateBroker(const UpdaterOptions& options, UpdatePlatform& platform) {
  return UpdateBroker(options, platform).run();
}

}  // namespace pellbrook::updater
