/*
 * Drives the updater's entry point with recording callbacks in place of real modes, so no update
 * takes place. A test passes in an argument list and the callbacks, then looks at the exit code,
 * at the mode that ran and at the record in the job folder. An error raised by a mode is expected
 * to become exit code 1 and a "failed" record, if there is a job folder that can take it.
 */
#include "updater_main.h"

#include <gtest/gtest.h>

#include "status_file.h"
#include "text_encoding.h"
#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::TempFolder;

// Modes that record which one ran and return a chosen code or raise an error.
struct RecordingModes {
  // Stays empty until a callback runs, so an empty string shows that no mode was entered.
  std::string ran;
  std::u16string selfTestFolder;
  int exitCode = 0;
  // When set, it takes precedence over exitCode: the callback notes its mode first and then
  // throws, so `ran` is filled in either way.
  const char* error = nullptr;

  // The callbacks write into this object through `this`, so it must outlive them. They hold
  // `finish` by copy because the local variable is gone once this method returns.
  UpdaterModes modes() {
    const auto finish = [this](const char* mode) {
      ran = mode;
      if (error) throw std::runtime_error(error);
      return exitCode;
    };
    // The order is self-test, worker, broker. The last two take the same parameters, so the
    // compiler would not notice a swap.
    return {
        [this, finish](const std::u16string& jobDir) {
          selfTestFolder = jobDir;
          return finish("self-test");
        },
        [finish](const UpdaterOptions&) { return finish("worker"); },
        [finish](const UpdaterOptions&) { return finish("broker"); },
    };
  }
};

TEST(UpdaterMain, PicksTheModeBySelfTestThenWorkerThenBroker) {
  const struct {
    std::vector<std::u16string> arguments;
    const char* mode;
  } cases[] = {
      {{u"u.exe", u"--broker"}, "broker"},
      {{u"u.exe", u"--worker"}, "worker"},
      {{u"u.exe", u"--broker", u"--worker"}, "worker"},
      {{u"u.exe", u"--worker", u"--self-test", u"--job-dir", u"X"}, "self-test"},
      {{u"u.exe", u"--broker", u"--worker", u"--self-test", u"--job-dir", u"X"}, "self-test"},
  };
  for (const auto& c : cases) {
    RecordingModes recording;
    // 2 differs from the default 0 and from the 1 that stands for a failure, so it can only have
    // come through from the mode.
    recording.exitCode = 2;
    EXPECT_EQ(updaterMain(c.arguments, recording.modes()), 2);
    EXPECT_EQ(recording.ran, c.mode);
  }
}

TEST(UpdaterMain, GivesTheSelfTestItsJobFolder) {
  RecordingModes recording;
  EXPECT_EQ(updaterMain({u"u.exe", u"--self-test", u"--job-dir", u"C:\\中文 job"}, recording.modes()), 0);
  EXPECT_EQ(recording.selfTestFolder, u"C:\\中文 job");
}

TEST(UpdaterMain, WithoutAModeFailsAndWritesNothingWithoutAJobFolder) {
  // In the last set --installer takes the word --broker as its value, so no mode is chosen there
  // either.
  const std::vector<std::u16string> argumentSets[] = {{}, {u"u.exe"}, {u"u.exe", u"--installer", u"--broker"}};
  for (const auto& arguments : argumentSets) {
    RecordingModes recording;
    EXPECT_EQ(updaterMain(arguments, recording.modes()), 1);
    EXPECT_EQ(recording.ran, "");
  }
}

TEST(UpdaterMain, RecordsTheErrorThatEndsAModeInTheJobFolder) {
  TempFolder job;
  // The first case names no mode, so its error comes from updaterMain itself and needs no
  // modeError. All cases share one job folder, so each record must replace the one before it. The
  // last error text holds a backslash and quotes, which have to arrive escaped in the JSON.
  const struct {
    std::vector<std::u16string> arguments;
    const char* modeError;
    std::string record;
  } cases[] = {
      {{u"u.exe", u"--job-dir", job.text()}, nullptr, formatStatusRecord("failed", "Unknown updater mode", 1)},
      {{u"u.exe", u"--broker", u"--job-dir", job.text()},
       "Update parent does not match installation directory",
       formatStatusRecord("failed", "Update parent does not match installation directory", 1)},
      {{u"u.exe", u"--worker", u"--job-dir", job.text()},
       "Installed program checksum mismatch: data\\\"x\"",
       formatStatusRecord("failed", "Installed program checksum mismatch: data\\\"x\"", 1)},
  };
  for (const auto& c : cases) {
    RecordingModes recording;
    recording.error = c.modeError;
    EXPECT_EQ(updaterMain(c.arguments, recording.modes()), 1);
    EXPECT_EQ(readFile(job.path() / "status.json"), c.record);
  }
}

TEST(UpdaterMain, SelfTestWithoutUsableJobFolderFailsBeforeRunning) {
  // In the first set the trailing --job-dir has no value and is dropped; in the second its value
  // is empty. Both are refused before the callback is reached.
  const std::vector<std::u16string> argumentSets[] = {
      {u"u.exe", u"--self-test", u"--job-dir"},
      {u"u.exe", u"--self-test", u"--job-dir", u""},
  };
  for (const auto& arguments : argumentSets) {
    RecordingModes recording;
    EXPECT_EQ(updaterMain(arguments, recording.modes()), 1);
    EXPECT_EQ(recording.ran, "");
  }
}

TEST(UpdaterMain, SwallowsAFailingStatusWrite) {
  TempFolder root;
  RecordingModes recording;
  recording.error = "Cannot inspect elevation";
  // This folder is never created, so the status write fails as well. That second failure must
  // neither escape updaterMain nor change the exit code.
  const auto missing = (root.path() / "missing").u16string();
  EXPECT_EQ(updaterMain({u"u.exe", u"--broker", u"--job-dir", missing}, recording.modes()), 1);
  EXPECT_EQ(recording.ran, "broker");
}

TEST(UpdaterMain, AModeThatIsNotBuiltFailsWithARecord) {
  TempFolder job;
  // The arguments ask for the broker, but no callback is set for it. This must end as an ordinary
  // recorded failure.
  EXPECT_EQ(updaterMain({u"u.exe", u"--broker", u"--job-dir", job.text()}, UpdaterModes{}), 1);
  EXPECT_EQ(readFile(job.path() / "status.json"), formatStatusRecord("failed", "Updater mode is not available", 1));
}

// The status record is read by a strict UTF-8 JSON reader: a mode's error
// text that is not UTF-8 (a system text in the local code page) is converted
// before it is written, whatever it held.
TEST(UpdaterMain, WritesAFailureTextThatIsNotUtf8AsUtf8) {
  TempFolder job;
  RecordingModes recording;
  // These bytes break UTF-8 at once: 0xD5 opens a two-byte sequence, but 0xD2 is not a
  // continuation byte.
  recording.error = "Cannot copy file: \xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE";
  EXPECT_EQ(updaterMain({u"u.exe", u"--broker", u"--job-dir", job.text()}, recording.modes()), 1);
  const std::string record = readFile(job.path() / "status.json");
  EXPECT_TRUE(isValidUtf8(record)) << record;
  // Only the ASCII start is compared exactly; the converted rest just has to be valid UTF-8.
  EXPECT_TRUE(record.starts_with(R"({"state":"failed","message":"Cannot copy file: )")) << record;
}

}  // namespace
}  // namespace pellbrook::updater
