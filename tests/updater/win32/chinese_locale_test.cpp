// System error texts under a Chinese Windows (ANSI code page 936, GBK): the
// updater takes them in UTF-16 and writes UTF-8, so the app's strict reader
// gets the real reason. ctest runs this suite a second time under wine with a
// zh_CN locale and PELLBROOK_EXPECT_ACP=936; in other runs the code page is
// whatever the system has, and the texts must be UTF-8 all the same.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "file_operations.h"
#include "platform.h"
#include "status_file.h"
#include "temp_folder.h"
#include "text_encoding.h"
#include "updater_main.h"

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::TempFolder;

// The system's message for `code` as UTF-8, asked for the same way but
// written out here so the test does not trust the code it checks.
std::string expectedSystemText(DWORD code) {
  wchar_t buffer[1024] = {};
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  buffer, 1024, nullptr);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' ')) {
    --length;
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(std::size_t(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

bool hasNonAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

class ChineseLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* expected = std::getenv("PELLBROOK_EXPECT_ACP");
    if (expected) {
      ASSERT_EQ(::GetACP(), std::strtoul(expected, nullptr, 10)) << "not running under that code page";
    }
    chinese_ = ::GetACP() == 936;
  }
  bool chinese_ = false;
};

TEST_F(ChineseLocale, SystemErrorTextsAreUtf8) {
  const std::string text = platform::systemErrorText({ERROR_FILE_NOT_FOUND, std::system_category()});
  EXPECT_TRUE(isValidUtf8(text));
  EXPECT_EQ(text, expectedSystemText(ERROR_FILE_NOT_FOUND));
  // Under GBK the system speaks Chinese, so the conversion really ran.
  if (chinese_) {
    EXPECT_TRUE(hasNonAscii(text)) << text;
  }
  EXPECT_TRUE(isValidUtf8(platform::systemErrorText({ENOENT, std::generic_category()})));
}

TEST_F(ChineseLocale, AFailedCopyReachesTheStatusFileAsUtf8) {
  TempFolder job;
  const std::filesystem::path missing = job.path() / u"不存在 的安装包.exe";
  const auto copyFails = [&](const UpdaterOptions&) -> int {
    copyFileOver(missing, job.path() / u"备份.exe");
    return 0;
  };
  EXPECT_EQ(updaterMain({u"u.exe", u"--broker", u"--job-dir", job.text()}, {{}, {}, copyFails}), 1);
  const std::string record = readFile(job.path() / "status.json");
  ASSERT_TRUE(isValidUtf8(record)) << record;
  EXPECT_NE(record.find(expectedSystemText(ERROR_FILE_NOT_FOUND)), std::string::npos) << record;
  EXPECT_NE(record.find(escapeJsonText(toUtf8(missing.u16string()))), std::string::npos) << record;
}

// A library's own error text (std::filesystem's comes from the ANSI code
// page) is converted by the entry before it is written.
TEST_F(ChineseLocale, ALibraryErrorTextReachesTheStatusFileAsUtf8) {
  TempFolder job;
  const auto libraryFails = [&](const UpdaterOptions&) -> int {
    (void)std::filesystem::file_size(job.path() / "missing.bin");  // throws filesystem_error
    return 0;
  };
  EXPECT_EQ(updaterMain({u"u.exe", u"--broker", u"--job-dir", job.text()}, {{}, {}, libraryFails}), 1);
  const std::string record = readFile(job.path() / "status.json");
  EXPECT_TRUE(isValidUtf8(record)) << record;
  EXPECT_TRUE(record.starts_with(R"({"state":"failed","message":")")) << record;
}

}  // namespace
}  // namespace pellbrook::updater
