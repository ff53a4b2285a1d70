// The broker's timeline against a simulated worker and app, on a clock that
// moves only while the broker waits.
#include "update_broker.h"

#include <gtest/gtest.h>

#include "fake_update_platform.h"
#include "program_folder.h"
#include "status_file.h"
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;
using testing::errorText;
using testing::FakeProcessState;
using testing::FakeUpdatePlatform;
using testing::readFile;
using testing::TempFolder;

constexpr std::uint32_t kAppId = 4242;
constexpr std::uint32_t kWorkerId = 777;

// The helpers are public: the timeline table scripts through them.
class Broker : public ::testing::Test {
 public:
  // Sets up a valid update: the app runs from the installation folder under the id given as
  // --parent-pid, and each test then breaks or scripts one part. The worker is not registered
  // here, since it exists only after the elevated start.
  Broker() {
    fs::create_directories(job());
    fs::create_directories(install());
    app_ = platform_.addProcess(kAppId, install() / "pellbrook.exe");
    platform_.ownImage = (job() / "pellbrook_updater.exe").u16string();
    options_ = {{u"--broker", u"1"},
                {u"--installer", (folder_.path() / "setup.exe").u16string()},
                {u"--install-dir", install().u16string()},
                {u"--job-dir", job().u16string()},
                {u"--parent-pid", fromUtf8(std::to_string(kAppId))},
                {u"--version", u"2025.3.7.12"},
                {u"--sha256", std::u16string(64, u'a')},
                {u"--size", u"1024"}};
  }

  // Spaces and non-ASCII letters in both folder names make the tests cover quoting and text
  // conversion as well.
  fs::path job() const { return folder_.path() / u"任务 job"; }
  fs::path install() const { return folder_.path() / u"安装 dir"; }
  std::string status() const { return readFile(job() / "status.json"); }
  void writeStatus(std::string_view state, std::string_view message, int exitCode) {
    writeUpdateStatus(job().u16string(), state, message, exitCode);
  }

  // The elevated start gives a worker process that the test then scripts.
  std::shared_ptr<FakeProcessState> startsWorker() {
    auto worker = std::make_shared<FakeProcessState>();
    worker->id = kWorkerId;
    worker->image = platform_.ownImage;
    // The returned handle belongs to the worker object that this helper gives back, so a script
    // must pass that same object to endProcess for the broker to see the end.
    platform_.onElevatedStart = [this, worker](const std::u16string&) {
      platform_.addProcess(kWorkerId, fs::path(worker->image));
      return ElevatedStart{0, platform_.handleOf(worker)};
    };
    return worker;
  }

  // A worker that stages the installer and signals ready after `after` ms.
  std::shared_ptr<FakeProcessState> readyWorker(std::uint64_t after = 3000) {
    auto worker = startsWorker();
    // The record is written before the event is set, so whoever wakes on the event already finds
    // "authorized" in the file.
    platform_.at(after, [this] {
      writeStatus("authorized", "Administrator authorization accepted", 0);
      platform_.setEvent(platform_.eventName(u"-ready"));
    });
    return worker;
  }

  // After the go-ahead the worker installs for a while and ends as given.
  void finishesAfterCommit(const std::shared_ptr<FakeProcessState>& worker, std::string_view state,
                           std::string message, std::uint32_t exitCode) {
    platform_.afterSignal(u"-commit", 100, [this] { writeStatus("installing", "Installing verified package", 0); });
    // The times count from the commit signal, not from the start of the run. The state is captured
    // as a view, so callers must pass text that outlives the run, as literals do; the message is
    // copied. An empty state stands for a worker that dies without a final record, leaving
    // "installing" in the file.
    platform_.afterSignal(u"-commit", 60000, [this, worker, state, message, exitCode] {
      if (!state.empty()) writeStatus(state, message, static_cast<int>(exitCode));
      platform_.endProcess(worker, exitCode);
    });
  }

  int run() { return runUpdateBroker(options_, platform_); }

  // Counts a start only if the program, the empty arguments and the working folder all match, so
  // the app started in another way gives false.
  bool relaunched() const {
    for (const auto& start : platform_.started) {
      if (start.program == (install() / "pellbrook.exe").u16string() && start.arguments.empty() &&
          start.workingFolder == install().u16string()) {
        return true;
      }
    }
    return false;
  }

  TempFolder folder_;
  FakeUpdatePlatform platform_;
  std::shared_ptr<FakeProcessState> app_;
  UpdaterOptions options_;
};

TEST_F(Broker, InstallsAfterTheAppExitsThenStartsItAgain) {
  auto worker = readyWorker();
  std::string statusAtReady;
  // Samples the record between the ready signal at 3000 and the app's exit at 8000. By then the
  // broker has replaced the worker's "authorized" with its own "ready", the text the app can act
  // on.
  platform_.at(3500, [&] { statusAtReady = status(); });
  platform_.at(8000, [&] { platform_.endProcess(app_, 0); });
  finishesAfterCommit(worker, "succeeded", "Installed version 2025.3.7.12", 0);

  EXPECT_EQ(run(), 0);
  EXPECT_EQ(statusAtReady, formatStatusRecord("ready", "Authorized helper is waiting for application exit", 0));
  EXPECT_EQ(status(), formatStatusRecord("succeeded", "Installed version 2025.3.7.12", 0));
  EXPECT_TRUE(platform_.eventIsSet(u"-commit"));
  EXPECT_TRUE(relaunched());
  EXPECT_TRUE(platform_.messages.empty());
  // The app is seen gone within one poll.
  EXPECT_LE(platform_.now(), 8000u + kAppExitPollMilliseconds + 60000u);
}

TEST_F(Broker, PassesEveryOptionButItsOwnFlagToTheWorker) {
  options_[u"--extra"] = u"a b";
  // No worker is scripted, so the run ends early with 2, but the parameters of the elevated start
  // are recorded all the same.
  EXPECT_EQ(run(), 2);
  ASSERT_EQ(platform_.elevatedParameters.size(), 1u);
  // Cutting the six characters of "-ready" leaves the base name that the broker's events share.
  const std::u16string base = platform_.eventName(u"-ready").substr(0, platform_.eventName(u"-ready").size() - 6);
  EXPECT_EQ(base.rfind(u"Local\\PellbrookUpdate-{", 0), 0u);
  // The fixed text up to and including the hyphen is 22 characters; a GUID in braces is 38, its 36
  // characters and the two braces.
  EXPECT_EQ(base.size(), 22u + 38u);
  // The flag and the event come first, then the options in name order, each value quoted even when
  // it is a plain number. Of the options, --broker alone is missing, while the unknown --extra is
  // passed on.
  EXPECT_EQ(platform_.elevatedParameters[0],
            u"--worker --event \"" + base + u"\" --extra \"a b\" --install-dir \"" + install().u16string() +
                u"\" --installer \"" + (folder_.path() / "setup.exe").u16string() + u"\" --job-dir \"" +
                job().u16string() + u"\" --parent-pid \"4242\" --sha256 \"" + std::u16string(64, u'a') +
                u"\" --size \"1024\" --version \"2025.3.7.12\"");
}

// One row of the table: a script that sets up events on the fake clock, and what must be left once
// the broker returns.
struct Timeline {
  const char* name;
  // Scripts the worker, the app and the user; the broker's events exist by then.
  std::function<void(Broker&, FakeUpdatePlatform&, const std::shared_ptr<FakeProcessState>& app)> script;
  std::string expectedStatus;
  int expectedExitCode;
  // True in the rows where the app has closed, whether the update succeeded or failed. An app that
  // is still open must not be started a second time.
  bool expectRelaunch;
  // True only when the app has closed and the update then failed, as no open app is there to show
  // the error.
  bool expectMessageBox;
  std::uint64_t expectedEnd;  // milliseconds on the broker's clock; 0 when not checked
};

class BrokerTimeline : public Broker, public ::testing::WithParamInterface<Timeline> {};

TEST_P(BrokerTimeline, EndsWithTheRecordTheAppNeeds) {
  // The script only queues actions and handlers; they take effect as run() starts the worker and
  // moves the clock.
  GetParam().script(*this, platform_, app_);
  EXPECT_EQ(run(), GetParam().expectedExitCode);
  EXPECT_EQ(status(), GetParam().expectedStatus);
  EXPECT_EQ(relaunched(), GetParam().expectRelaunch);
  // This one is an ASSERT because the checks below index messages[0].
  ASSERT_EQ(platform_.messages.size(), GetParam().expectMessageBox ? 1u : 0u);
  if (GetParam().expectMessageBox) {
    EXPECT_EQ(platform_.messages[0].title, u"青岚题库更新");
    // The box shows the text of the final record, so it cannot tell the user something other than
    // status.json does.
    EXPECT_EQ(platform_.messages[0].text, readUpdateStatus(job().u16string()));
  }
  if (GetParam().expectedEnd != 0) {
    EXPECT_EQ(platform_.now(), GetParam().expectedEnd);
  }
}

const std::string kRolledBack = "Inno Setup did not complete; exit code=1; previous program restored";

INSTANTIATE_TEST_SUITE_P(
    Paths, BrokerTimeline,
    ::testing::Values(
        Timeline{"DeclinedPrompt", [](auto&, auto& platform, auto&) {
                   // 1223 is the Windows code for a prompt the user declined. It counts as a
                   // cancellation: exit code 2, with 1223 kept in the record.
                   platform.onElevatedStart = [](const std::u16string&) { return ElevatedStart{1223, nullptr}; };
                 },
                 formatStatusRecord("cancelled", "Administrator authorization cancelled", 1223), 2, false, false, 0},
        Timeline{"ElevatedStartFails", [](auto&, auto& platform, auto&) {
                   // Any code of this kind other than the declined prompt, here 5, is a failure
                   // with exit code 1, and the code is again kept in the record.
                   platform.onElevatedStart = [](const std::u16string&) { return ElevatedStart{5, nullptr}; };
                 },
                 formatStatusRecord("failed", "Authorization failed", 5), 1, false, false, 0},
        Timeline{"WorkerFailsItsChecks", [](auto& test, auto& platform, auto&) {
                   auto worker = test.startsWorker();
                   platform.at(2000, [&test, &platform, worker] {
                     // The worker's own failure explains more than the broker could, so it must
                     // still be in the file at the end. The broker returns at 2000, as soon as the
                     // worker ends, without waiting for its limit.
                     test.writeStatus("failed", "Protected installer size or SHA256 mismatch", 1);
                     platform.endProcess(worker, 1);
                   });
                 },
                 formatStatusRecord("failed", "Protected installer size or SHA256 mismatch", 1), 1, false, false,
                 2000},
        Timeline{"WorkerEndsWithoutAWord", [](auto& test, auto& platform, auto&) {
                   auto worker = test.startsWorker();
                   // No record was written, so the broker has to supply a general one itself.
                   platform.at(2000, [&platform, worker] { platform.endProcess(worker, 1); });
                 },
                 formatStatusRecord("failed", "Upgrade helper did not become ready", 1), 1, false, false, 2000},
        Timeline{"WorkerDiesAfterAuthorizing", [](auto& test, auto& platform, auto&) {
                   auto worker = test.startsWorker();
                   platform.at(1000, [&test] { test.writeStatus("authorized", "Administrator authorization accepted", 0); });
                   // "authorized" is not a final state, so the broker replaces it with a failure.
                   // The exit code is printed as an unsigned decimal: 0xC0000005 gives 3221225477,
                   // where a signed conversion would give a negative number.
                   platform.at(2000, [&platform, worker] { platform.endProcess(worker, 0xC0000005); });
                 },
                 formatStatusRecord("failed", "Upgrade helper ended before it was ready; exit code=3221225477", 1), 1,
                 false, false, 2000},
        Timeline{"WorkerHangsAfterAuthorizing", [](auto& test, auto& platform, auto&) {
                   test.startsWorker();
                   // The "authorized" record at 1000 does not extend the wait: the ready event is
                   // never set, and the broker gives up at 180000 counted from the start.
                   platform.at(1000, [&test] { test.writeStatus("authorized", "Administrator authorization accepted", 0); });
                 },
                 formatStatusRecord("failed", "Upgrade helper did not become ready", 1), 1, false, false, 180000},
        Timeline{"CancelFileWhileWaitingForTheApp", [](auto& test, auto& platform, auto&) {
                   test.readyWorker();
                   // The app asks for the cancellation through this file. The broker stops with 2
                   // and leaves the "ready" record as it is, and the app, still open, is not
                   // started again.
                   platform.at(10000, [&test] { testing::writeFile(test.job() / "cancel", "cancel"); });
                 },
                 formatStatusRecord("ready", "Authorized helper is waiting for application exit", 0), 2, false, false,
                 10000},
        Timeline{"AppNeverExitsAndTheWorkerGivesUpFirst", [](auto& test, auto& platform, auto&) {
                   auto worker = test.readyWorker(3000);
                   // Its 180 s count from its own signal, a moment before the broker's.
                   platform.at(182900, [&test, &platform, worker] {
                     // The broker saw ready at 3000, so its own limit falls at 183000, 100 ms
                     // after this. The worker's record must stand, and the exit code is 1, not the
                     // 2 the broker gives when it cancels by itself.
                     test.writeStatus("cancelled", "Application remained open; installation cancelled", 0);
                     platform.endProcess(worker, 2);
                   });
                 },
                 formatStatusRecord("cancelled", "Application remained open; installation cancelled", 0), 1, false,
                 false, 3000 + 180000},
        Timeline{"AppNeverExitsWhileTheWorkerWaits", [](auto& test, auto&, auto&) { test.readyWorker(3000); },
                 formatStatusRecord("cancelled", "Application did not exit; update cancelled", 2), 2, false, false,
                 3000 + 180000},
        Timeline{"WorkerDiesWhileTheAppCloses", [](auto& test, auto& platform, auto& app) {
                   auto worker = test.readyWorker(3000);
                   // The worker is gone a second before the app closes. The app must still come
                   // back, because by then it has shut down for an update that will not happen.
                   platform.at(4000, [&platform, worker] { platform.endProcess(worker, 9); });
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                 },
                 formatStatusRecord("failed", "Upgrade helper ended before installation; exit code=9", 1), 1, true,
                 true, 0},
        Timeline{"InstallerFailsAndIsRolledBack", [](auto& test, auto& platform, auto& app) {
                   auto worker = test.readyWorker();
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                   // The worker has already rolled back and said so; the broker keeps that text,
                   // starts the restored app and shows the message.
                   test.finishesAfterCommit(worker, "failed", kRolledBack, 1);
                 },
                 formatStatusRecord("failed", kRolledBack, 1), 1, true, true, 0},
        Timeline{"VersionMismatchIsRolledBack", [](auto& test, auto& platform, auto& app) {
                   auto worker = test.readyWorker();
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                   test.finishesAfterCommit(worker, "failed",
                                            "Installed executable version mismatch; previous program restored", 1);
                 },
                 formatStatusRecord("failed", "Installed executable version mismatch; previous program restored", 1),
                 1, true, true, 0},
        Timeline{"WorkerDiesWhileInstalling", [](auto& test, auto& platform, auto& app) {
                   auto worker = test.readyWorker();
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                   // The last record is "installing", which would look like an update still under
                   // way, so the broker must replace it. 0xC0000409 is 3221226505 in decimal.
                   test.finishesAfterCommit(worker, "", "", 0xC0000409);
                 },
                 formatStatusRecord("failed", "Upgrade helper ended unexpectedly; exit code=3221226505", 1), 1, true,
                 true, 0},
        Timeline{"WorkerHangsWhileInstalling", [](auto& test, auto& platform, auto& app) {
                   // Nothing is scripted after the commit signal, so the worker neither reports
                   // nor ends, and only the broker's limit stops the wait.
                   test.readyWorker();
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                 },
                 formatStatusRecord("failed", "Upgrade helper did not finish within 60 minutes", 1), 1, true, true,
                 0},
        Timeline{"RelaunchFailsAfterASuccess", [](auto& test, auto& platform, auto& app) {
                   auto worker = test.readyWorker();
                   platform.at(5000, [&platform, app] { platform.endProcess(app, 0); });
                   test.finishesAfterCommit(worker, "succeeded", "Installed version 2025.3.7.12", 0);
                   // The attempt still counts as a relaunch although it throws. The update itself
                   // is done, so the failed start must change neither the "succeeded" record nor
                   // exit code 0.
                   platform.onStart = [](const testing::StartedProgram&) -> std::shared_ptr<FakeProcessState> {
                     throw std::runtime_error("Process launch failed: 2");
                   };
                 },
                 formatStatusRecord("succeeded", "Installed version 2025.3.7.12", 0), 0, true, false, 0}),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

TEST_F(Broker, HangingWorkerIsGivenUpAnHourAfterTheGoAhead) {
  readyWorker(3000);
  platform_.at(5000, [this] { platform_.endProcess(app_, 0); });
  EXPECT_EQ(run(), 1);
  // The app's exit is seen at the first poll after 5 s.
  EXPECT_GE(platform_.now(), 5000u + kWorkerFinishLimitMilliseconds);
  // The hour runs from the go-ahead, not from the ready signal at 3000 or the start of the run, so
  // the end may be late by one poll at most.
  EXPECT_LE(platform_.now(), 5000u + kAppExitPollMilliseconds + kWorkerFinishLimitMilliseconds);
}

TEST_F(Broker, RefusesToRunElevated) {
  platform_.elevated = true;
  EXPECT_EQ(errorText([&] { run(); }), "Start the application without administrator privileges before updating");
  // No recorded parameters means the refusal came before the administrator prompt.
  EXPECT_TRUE(platform_.elevatedParameters.empty());
}

TEST_F(Broker, TheParentMustBeTheInstalledApp) {
  // The same id now belongs to a program with the right file name in another folder, so the name
  // alone must not be enough.
  platform_.addProcess(kAppId, folder_.path() / "elsewhere" / "pellbrook.exe");
  EXPECT_EQ(errorText([&] { run(); }), "Update parent does not match installation directory");
  // No process was registered under id 1; an unknown parent is refused with the same text as a
  // wrong one.
  options_[u"--parent-pid"] = u"1";
  EXPECT_EQ(errorText([&] { run(); }), "Update parent does not match installation directory");
  EXPECT_TRUE(platform_.elevatedParameters.empty());
}

TEST_F(Broker, ASecondCopyOfTheInstallationStopsIt) {
  // This process runs from the installed path but is not the parent, 4242, so it counts as a
  // second copy. The one added next shares only the file name.
  platform_.addProcess(9000, install() / "pellbrook.exe");
  platform_.addProcess(9001, folder_.path() / "other" / "pellbrook.exe");
  EXPECT_EQ(errorText([&] { run(); }), "Another application instance is running; close it first");
}

TEST_F(Broker, AMissingOptionStopsItBeforeAnythingStarts) {
  options_.erase(u"--parent-pid");
  EXPECT_EQ(errorText([&] { run(); }), "Missing update argument");
  // The options are checked first, so an incomplete command line never brings up the administrator
  // prompt.
  EXPECT_TRUE(platform_.elevatedParameters.empty());
}

}  // namespace
}  // namespace pellbrook::updater
