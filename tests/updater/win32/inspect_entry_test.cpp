/*
 * Checks platform::inspectEntry on real disk entries: a file with a non-ASCII name, the folder
 * that holds it, and a path that was not created, which must come back as unreadable.
 */
#include <gtest/gtest.h>

#include "platform.h"
#include "temp_folder.h"

namespace pellbrook::updater {
namespace {

using platform::EntryKind;

TEST(InspectEntry, TellsFilesFoldersAndMissingEntriesApart) {
  testing::TempFolder folder;
  testing::writeFile(folder.path() / u"程序.dll", "x");
  EXPECT_EQ(platform::inspectEntry(folder.path() / u"程序.dll"), EntryKind::regularFile);
  EXPECT_EQ(platform::inspectEntry(folder.path()), EntryKind::folder);
  EXPECT_EQ(platform::inspectEntry(folder.path() / "missing"), EntryKind::unreadable);
}

}  // namespace
}  // namespace pellbrook::updater
