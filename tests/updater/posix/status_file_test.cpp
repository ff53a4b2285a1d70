#include "status_file.h"

#include <gtest/gtest.h>

#include "status_file_checks.h"
#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::expectWriteFails;
using testing::writeFile;

TEST(WriteUpdateStatus, NeverMovesAPartialTemporaryFileOverTheRecord) {
  TempFolder job;
  const std::string previous = formatStatusRecord("ready", "old", 0);
  writeFile(job.path() / "status.json", previous);
  // The temporary file opens, but its contents never reach the disk.
  std::filesystem::create_symlink("/dev/full", job.path() / "status.tmp");
  expectWriteFails(job.text());
  EXPECT_EQ(readFile(job.path() / "status.json"), previous);
}

}  // namespace
}  // namespace pellbrook::updater
