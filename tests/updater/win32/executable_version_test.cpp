/*
 * Reads versions out of real executables and compares them as dotted text. One program is also
 * read from a copy under a path with blanks and Chinese characters, and the failure cases check
 * the exact error text.
 */
#include "executable_version.h"

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "test_programs.h"

namespace pellbrook::updater {
namespace {

using testing::testProgram;
using testing::TempFolder;

// Returning "no error" makes a call that wrongly succeeds show up as a plain text mismatch.
std::string versionError(const std::filesystem::path& file) {
  try {
    readExecutableVersion(file.u16string());
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST(ReadExecutableVersion, ReadsTheFixedFileVersionOfAResource) {
  EXPECT_EQ(readExecutableVersion(testProgram(u"version_fixture_1_2_3_4.exe").u16string()), u"1.2.3.4");
  EXPECT_EQ(readExecutableVersion(testProgram(u"version_fixture_2025_12_1_7.exe").u16string()), u"2025.12.1.7");

  TempFolder folder;
  const auto copy = folder.path() / u"中文 path with spaces" / "pellbrook.exe";
  // copy_file does not create folders, so the parent must exist first.
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(testProgram(u"version_fixture_2025_12_1_7.exe"), copy);
  EXPECT_EQ(readExecutableVersion(copy.u16string()), u"2025.12.1.7");
}

TEST(ReadExecutableVersion, FailsWithoutAVersionResource) {
  TempFolder folder;
  // This program exists but the next one does not; both give the same message.
  EXPECT_EQ(versionError(testProgram(u"updater_win32_test_helper.exe")), "Cannot read installed executable version");
  EXPECT_EQ(versionError(folder.path() / "missing.exe"), "Cannot read installed executable version");
}

}  // namespace
}  // namespace pellbrook::updater
