/*
 * Builds small files around a fixed version record and checks that the reader finds the record
 * behind other bytes and turns it into text. Files without a record, missing files and files with
 * a cut record must fail with the expected message.
 */
#include "executable_version.h"

#include <gtest/gtest.h>

#include "posix/little_endian.h"
#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using testing::appendLittleEndian32;
using testing::TempFolder;
using testing::writeFile;

// Some leading bytes, then a fixed version record cut to `recordSize` bytes.
std::string fakeExecutable(std::uint32_t mostSignificant, std::uint32_t leastSignificant, std::size_t recordSize = 52) {
  // Four little-endian words fill 16 bytes and zeros fill the rest up to 52.
  std::string record;
  appendLittleEndian32(record, 0xFEEF04BD);
  appendLittleEndian32(record, 0x00010000);
  appendLittleEndian32(record, mostSignificant);
  appendLittleEndian32(record, leastSignificant);
  record.resize(52, '\0');
  // The header text is 15 bytes long, so the record starts at an odd offset and a search of
  // aligned positions alone would miss it.
  return "MZ fake header " + record.substr(0, recordSize);
}

std::string versionError(const std::filesystem::path& file) {
  try {
    readExecutableVersion(file.u16string());
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  // An unexpected success then shows up as a mismatch in the caller's comparison.
  return "no error";
}

TEST(ReadExecutableVersion, ReadsTheFixedFileVersion) {
  TempFolder folder;
  const auto first = folder.path() / "first.exe";
  writeFile(first, fakeExecutable(0x00010002, 0x00030004));
  EXPECT_EQ(readExecutableVersion(first.u16string()), u"1.2.3.4");

  const auto second = folder.path() / u"中文 path.exe";
  writeFile(second, fakeExecutable((2025u << 16) | 12, (1u << 16) | 7));
  EXPECT_EQ(readExecutableVersion(second.u16string()), u"2025.12.1.7");
}

TEST(ReadExecutableVersion, FailsWithoutVersionInformationOrAFullRecord) {
  TempFolder folder;
  const auto plain = folder.path() / "plain.exe";
  writeFile(plain, "MZ no resources here");
  EXPECT_EQ(versionError(plain), "Cannot read installed executable version");
  EXPECT_EQ(versionError(folder.path() / "missing.exe"), "Cannot read installed executable version");

  const auto truncated = folder.path() / "truncated.exe";
  // At 51 bytes both version words are still there and just the last zero is gone, but the record
  // must be refused.
  writeFile(truncated, fakeExecutable(0x00010002, 0x00030004, 51));
  EXPECT_EQ(versionError(truncated), "Executable version is missing");
}

}  // namespace
}  // namespace pellbrook::updater
