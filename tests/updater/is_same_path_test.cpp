/*
 * Checks that two paths count as the same once dot segments are resolved and case is ignored, even
 * when the file does not exist.
 */
#include <gtest/gtest.h>

#include "processes.h"
#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using testing::TempFolder;
using testing::writeFile;

TEST(IsSamePath, ResolvesBothPathsAndIgnoresCase) {
  TempFolder folder;
  const auto root = folder.path() / u"安装 Dir";
  std::filesystem::create_directories(root / "data");
  writeFile(root / "pellbrook.exe", "x");
  const auto text = [](const std::filesystem::path& path) { return path.u16string(); };
  const auto app = text(root / "pellbrook.exe");

  EXPECT_TRUE(isSamePath(app, app));
  EXPECT_TRUE(isSamePath(app, text(root / "data" / ".." / "." / "pellbrook.exe")));
  EXPECT_TRUE(isSamePath(app, text(root / "PELLBROOK.EXE")));
  // The folder before the dots does not exist, yet the path must still resolve.
  EXPECT_TRUE(isSamePath(text(root / "missing" / ".." / "pellbrook.exe"), app));
  EXPECT_TRUE(isSamePath(text(root / "not" / "there.exe"), text(root / "data" / ".." / "not" / "There.exe")));
  // The same name in another folder and a longer name with the same start must both differ.
  EXPECT_FALSE(isSamePath(app, text(root / "data" / "pellbrook.exe")));
  EXPECT_FALSE(isSamePath(app, text(root / "pellbrook.exe.old")));
}

}  // namespace
}  // namespace pellbrook::updater
