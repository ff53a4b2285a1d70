// The journal of a staged change, read back as the next run finds it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "staged_change.h"

namespace pellbrook::updater {
namespace {

TEST(StagedChangeJournal, ReadsBackWhatWasWritten) {
  // One path uses '\\' and another '/', and one holds a blank and non-ASCII characters. Each must
  // come back unchanged and in its own list.
  const StagedChange change{{u"old.dll", u"data\\旧 文件.bin"}, {u"pellbrook.exe", u"data/new.so"}};
  const StagedChange read = parseJournal(formatJournal(change));
  EXPECT_EQ(read.removed, change.removed);
  EXPECT_EQ(read.staged, change.staged);
}

TEST(StagedChangeJournal, RefusesAJournalThatIsCutShortOrLeadsOutOfTheFolder) {
  const std::string header = "pellbrook staged change 1\n";
  // From the third text on, the header is valid, so the refusal must come from what follows it. In
  // "data/../../x" one level down and two up end one level above the folder, although the path
  // starts inside it.
  for (const std::string& text : {
           std::string(),
           std::string("pellbrook staged change 2\nend\n"),
           header + "remove\ta.dll\n",                  // no end line: cut short
           header + "remove\ta.dll\ngarbage\nend\n",
           header + "remove\t..\\..\\Windows\\win.ini\nend\n",
           header + "move\tdata/../../x\nend\n",
           header + "remove\tC:\\Windows\\win.ini\nend\n",
           header + "remove\t\\\\server\\share\\x\nend\n",
           header + "remove\t\nend\n",
       }) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseJournal(text), std::runtime_error);
  }
  // A header and an end line alone are a valid, empty change.
  EXPECT_TRUE(parseJournal(header + "end\n").removed.empty());
}

}  // namespace
}  // namespace pellbrook::updater
