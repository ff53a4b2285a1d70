/*
 * Writes files of known content to a temporary folder and compares their SHA-256, as lower-case
 * hex, with fixed digests. It also covers a path outside ASCII and the error for something that
 * cannot be read as a file.
 */
#include "file_hash.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using testing::TempFolder;
using testing::writeFile;

// Reference digests from a standard SHA-256 tool.
TEST(ComputeFileSha256, MatchesStandardDigestsAcrossPieceBoundaries) {
  // The larger sizes are 65536 and 131072 bytes and one byte more than each, so the last piece is
  // once full and once a single byte. Losing that byte would change the digest.
  const struct {
    const char* name;
    std::string content;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"one piece of zeros", std::string(65536, '\0'),
       "de2f256064a0af797747c2b97505dc0b9f3df0de4f489eac731c23ae9ca9cc31"},
      {"one piece and a byte", std::string(65537, '\0'),
       "3266304f31be278d06c3bd3eb9aa3e00c59bedec0a890de466568b0b90b0e01f"},
      {"two pieces", std::string(131072, 'a'), "b44ffb72fcc259676bd80495fef1b44b808ca8f1ffe1b1706a4d7911b0e31f11"},
      {"two pieces and a byte", std::string(131073, 'a'),
       "7e009ea4ef882e385b3c0bcbbfa8d009bb0a633bdd764415c09182ee0e75da73"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is also the file name, so it must be unique and valid in a path.
    const auto file = folder.path() / c.name;
    writeFile(file, c.content);
    EXPECT_EQ(computeFileSha256(file.u16string()), c.digest);
  }
}

TEST(ComputeFileSha256, HashesAPathWithChineseAndBlanks) {
  TempFolder folder;
  const auto file = folder.path() / u"中文 path with spaces" / u"安装 程序.exe";
  std::filesystem::create_directories(file.parent_path());
  writeFile(file, "abc");
  EXPECT_EQ(computeFileSha256(file.u16string()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ComputeFileSha256, FailsForAFolderOrAMissingFile) {
  TempFolder folder;
  for (const auto& path : {folder.path(), folder.path() / "missing.exe"}) {
    try {
      computeFileSha256(path.u16string());
      // Reached only when nothing was thrown; both paths must end in the same message.
      ADD_FAILURE() << "no error for " << path;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "SHA256 verification failed");
    }
  }
}

}  // namespace
}  // namespace pellbrook::updater
