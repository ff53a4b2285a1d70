/*
 * Checks the status record from the text up: escaping, the one-line JSON built with it, the write
 * that replaces status.json by way of status.tmp, and two readers, one framing the record for
 * display and one picking out its state. The file tests work in a fresh folder and compare exact
 * contents, so a change in the format or in the framing text shows here.
 */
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

// Control bytes turn into one blank each instead of an escape such as \n, so three of them give
// three blanks. 0x7F and the bytes of non-ASCII text pass unchanged. The explicit length 3 keeps
// the leading zero byte, which would otherwise end the string.
TEST(EscapeJsonText, EscapesQuotesAndBackslashesAndBlanksControlBytes) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\"b", "a\\\"b"},
      {"C:\\dir\\", "C:\\\\dir\\\\"},
      {"line\nfeed\ttab\"quote", "line feed tab\\\"quote"},
      {std::string("\x00\x01\x1F", 3), "   "},
      {"\x7F", "\x7F"},
      {"升级失败", "升级失败"},
      {"/ stays", "/ stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeJsonText(c.text), c.escaped);
}

TEST(FormatStatusRecord, WritesTheExactLine) {
  const std::string record = formatStatusRecord("failed", "a\"b", 1);
  EXPECT_EQ(record, "{\"state\":\"failed\",\"message\":\"a\\\"b\",\"exitCode\":1}");
  // The 48 bytes end with the closing brace, so no line end follows the record.
  EXPECT_EQ(record.size(), 48u);
  EXPECT_EQ(formatStatusRecord("cancelled", "Administrator authorization cancelled", 1223),
            "{\"state\":\"cancelled\",\"message\":\"Administrator authorization cancelled\",\"exitCode\":1223}");
  // The smallest int is spelled as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  EXPECT_EQ(formatStatusRecord("failed", "x", -2147483647 - 1),
            "{\"state\":\"failed\",\"message\":\"x\",\"exitCode\":-2147483648}");
}

TEST(WriteUpdateStatus, ReplacesTheRecordWhole) {
  TempFolder job;
  writeUpdateStatus(job.text(), "ready", "Authorized helper is waiting for application exit", 0);
  // This record is shorter than the first one, so a write that failed to cut off the old text
  // would leave a visible tail.
  writeUpdateStatus(job.text(), "succeeded", "Installed version 2025.3.7.12", 0);
  EXPECT_EQ(readFile(job.path() / "status.json"),
            "{\"state\":\"succeeded\",\"message\":\"Installed version 2025.3.7.12\",\"exitCode\":0}");
  EXPECT_FALSE(std::filesystem::exists(job.path() / "status.tmp"));
}

TEST(WriteUpdateStatus, WritesIntoAFolderWithChineseAndBlanks) {
  TempFolder root;
  const auto job = root.path() / u"青岚 jobs";
  std::filesystem::create_directories(job);
  writeUpdateStatus(job.u16string(), "failed", "升级\n失败", 1);
  EXPECT_EQ(readFile(job / "status.json"), "{\"state\":\"failed\",\"message\":\"升级 失败\",\"exitCode\":1}");
}

TEST(WriteUpdateStatus, FailsWithoutTheJobFolder) {
  TempFolder root;
  expectWriteFails((root.path() / "missing").u16string());
}

TEST(WriteUpdateStatus, LeavesTheRecordWhenTheTemporaryFileCannotBeOpened) {
  TempFolder job;
  const std::string previous = formatStatusRecord("ready", "old", 0);
  writeFile(job.path() / "status.json", previous);
  // A folder under the temporary name makes opening that file fail, and the previous record must
  // still be whole afterwards.
  std::filesystem::create_directory(job.path() / "status.tmp");
  expectWriteFails(job.text());
  EXPECT_EQ(readFile(job.path() / "status.json"), previous);
}

TEST(ReadUpdateStatus, FramesTheRecordWithThePrefixAndTheFolder) {
  TempFolder job;
  // Without status.json the record part is empty, which leaves three line ends in a row: one after
  // the heading and two before the folder.
  EXPECT_EQ(readUpdateStatus(job.text()), u"升级未完成，失败记录：\n\n\n" + job.text());

  writeUpdateStatus(job.text(), "failed", "安装失败; previous program restored", 1);
  EXPECT_EQ(readUpdateStatus(job.text()),
            u"升级未完成，失败记录：\n{\"state\":\"failed\",\"message\":\"安装失败; previous program restored\","
            u"\"exitCode\":1}\n\n" + job.text());

  // 0xFF cannot occur in UTF-8, so it is shown as U+FFFD and the rest of the text stays readable.
  writeFile(job.path() / "status.json", "bad \xFF byte");
  EXPECT_EQ(readUpdateStatus(job.text()), u"升级未完成，失败记录：\nbad \uFFFD byte\n\n" + job.text());
}

TEST(ReadUpdateState, ReadsTheStateOfARecordAndNothingElse) {
  TempFolder job;
  EXPECT_EQ(readUpdateState(job.text()), "");
  // The message holds a state word in quotes, which must not be taken for the state.
  writeUpdateStatus(job.text(), "installing", "state \"succeeded\"", 0);
  EXPECT_EQ(readUpdateState(job.text()), "installing");
  // An empty file, a record cut off inside the state, and a record whose state does not come first
  // each give an empty state, the same as no file.
  for (const char* content : {"", "{\"state\":\"ready", "{\"message\":\"x\",\"state\":\"ready\"}"}) {
    writeFile(job.path() / "status.json", content);
    EXPECT_EQ(readUpdateState(job.text()), "") << content;
  }
}

}  // namespace
}  // namespace pellbrook::updater
