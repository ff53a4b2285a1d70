// The app and the broker read status.json while the updater replaces it.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "status_file.h"
#include "program_folder.h"

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::TempFolder;

TEST(StatusFileSharing, AReaderHoldingTheRecordOpenDelaysTheReplaceButDoesNotFailIt) {
  TempFolder job;
  writeUpdateStatus(job.text(), "ready", "old", 0);
  // Opened as the C runtime and Qt open files: other readers and writers may
  // share it, a replace may not.
  FILE* reader = ::_wfopen((job.path() / "status.json").c_str(), L"rb");
  ASSERT_NE(reader, nullptr);
  std::thread closer([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fclose(reader);
  });
  const std::string outcome = testing::errorText([&] { writeUpdateStatus(job.text(), "installing", "new", 0); });
  closer.join();
  EXPECT_EQ(outcome, "no error");
  EXPECT_EQ(readFile(job.path() / "status.json"), formatStatusRecord("installing", "new", 0));
}

}  // namespace
}  // namespace pellbrook::updater
