// Links in the installation folder, which the POSIX layer sees as symbolic links.
#include <gtest/gtest.h>

#include "program_files.h"
#include "program_folder.h"

namespace pellbrook::updater {
namespace {

using testing::errorText;
using testing::readFiles;
using testing::TempFolder;
using testing::writeFiles;

// Each case puts a single link into an otherwise ordinary installation and expects backup and
// restore to refuse it with the same text. The text depends on depth: a link directly in the
// folder is reported for the installation directory, one below data for the program assets.
TEST(ProgramFileLinks, ALinkAnywhereStopsBackupAndRestoreBeforeAnyChange) {
  const struct {
    const char* name;
    std::string link;
    bool toFolder;
    std::string error;
  } cases[] = {
      {"top-level link that is no program file", "notes.txt", false,
       "Reparse points are not supported in installation directory"},
      {"top-level link to a folder", "linked", true, "Reparse points are not supported in installation directory"},
      {"dangling top-level link", "gone.dll", false, "Reparse points are not supported in installation directory"},
      {"file link in the data tree", "data/deep/link.so", false, "Reparse points are not supported in program assets"},
      {"folder link in the data tree", "data/linked", true, "Reparse points are not supported in program assets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto install = folder.path() / "install";
    const auto backup = folder.path() / "backup";
    writeFiles(install, {{"pellbrook.exe", "old"}, {"data/deep/app.so", "assets"}, {"added.dll", "new"}});
    // A folder link points at the temporary folder itself and a file link at "target" beside the
    // installation. The name "nowhere" is never created, so gone.dll dangles and must be found
    // without following it.
    const auto target = c.toFolder ? folder.path() : folder.path() / (c.link == "gone.dll" ? "nowhere" : "target");
    testing::writeFile(folder.path() / "target", "outside");
    std::filesystem::create_symlink(target, testing::below(install, c.link));

    EXPECT_EQ(errorText([&] { backupProgramFiles(install.u16string(), backup.u16string()); }), c.error);
    // Had the copying begun before the link was found, the backup folder would exist by now.
    EXPECT_FALSE(std::filesystem::exists(backup));
    // With an empty list of backed-up files, added.dll is a file that a restore would remove. Its
    // survival shows that the links are checked before the first deletion.
    EXPECT_EQ(errorText([&] { restoreProgramFiles(install.u16string(), backup.u16string(), {}); }), c.error);
    EXPECT_TRUE(std::filesystem::exists(install / "added.dll"));
  }
}

TEST(ProgramFileLinks, ADataFolderThatIsALinkIsRefused) {
  TempFolder folder;
  const auto install = folder.path() / "install";
  writeFiles(install, {{"pellbrook.exe", "old"}});
  std::filesystem::create_directories(folder.path() / "elsewhere");
  std::filesystem::create_directory_symlink(folder.path() / "elsewhere", install / "data");
  // The data folder is itself a top-level entry, so the installation directory text is expected
  // here, not the one for program assets.
  EXPECT_EQ(errorText([&] { collectProgramFiles(install.u16string()); }),
            "Reparse points are not supported in installation directory");
}

}  // namespace
}  // namespace pellbrook::updater
