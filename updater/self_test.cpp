/*
 * Builds a small program folder, backs it up, spoils it as a half-finished install would, restores
 * it and compares the result with the start. The digest has to be taken before the executable is
 * overwritten, and the success record is written last, so a run that throws earlier records no
 * pass.
 */
#include "self_test.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "command_line.h"
#include "file_hash.h"
#include "file_operations.h"
#include "platform.h"
#include "program_files.h"
#include "status_file.h"
#include "updater_main.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, std::string_view text) {
  // The stream itself gives no error code, so errno is cleared first: a value left by an earlier
  // call must not be reported here. When it stays 0, EIO stands in.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out.fail()) {
    throw FileSystemError("write file", std::error_code(errno != 0 ? errno : EIO, std::generic_category()), file);
  }
}

bool isPresent(const fs::path& path) { return platform::inspectEntry(path) != platform::EntryKind::unreadable; }

// A single backslash before the closing quote would escape that quote on a Windows command line,
// so only the last one is doubled; the one after C: stays single.
bool quotesTrailingBackslashTwice() {
  return quoteCommandLineArgument(u"C:\\中文 path\\") == u"\"C:\\中文 path\\\\\"";
}

}  // namespace

int runRollbackSelfTest(const std::u16string& jobDir) {
  const fs::path job(jobDir);
  const fs::path root = job / u"中文 path with spaces";
  const fs::path executable = root / u"pellbrook.exe";
  const fs::path added = root / u"added.dll";
  const fs::path account = root / u"account.db";
  createFolders(job);
  createFolders(root / u"data");
  // A run stopped before its restore leaves the failed installation's
  // library behind; it is not part of the old program.
  removeFile(added);
  writeText(executable, "old application");
  writeText(root / u"data" / u"app.so", "old assets");
  writeText(account, "account retained");

  const std::u16string backupDir = (job / u"backup").u16string();
  const ProgramFileSet backedUp = backupProgramFiles(root.u16string(), backupDir);
  const std::string expectedDigest = computeFileSha256(executable.u16string());

  writeText(executable, "partial failed install");
  // This file is not in backedUp, so the restore has to delete it as well as put the old
  // executable back.
  writeText(added, "new library");
  restoreProgramFiles(root.u16string(), backupDir, backedUp);

  const bool passed = computeFileSha256(executable.u16string()) == expectedDigest && !isPresent(added) &&
                      isPresent(account) && quotesTrailingBackslashTwice();
  if (!passed) throw std::runtime_error("Rollback fixture validation failed");
  writeUpdateStatus(jobDir, "succeeded", kSelfTestPassMessage, kExitSucceeded);
  return kExitSucceeded;
}

}  // namespace pellbrook::updater
