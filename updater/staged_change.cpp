/*
 * Carries out a prepared set of removals and moves so that it can be resumed after a crash.
 * applyStagedChange writes the journal first and then calls carryOut; finishInterruptedChange
 * reads a journal it finds and calls the same carryOut, so both paths end alike. The journal is
 * the only sign that a change was decided, which is why it is written before the first file is
 * touched and removed after the last move. formatJournal and parseJournal must agree on every mark
 * and line.
 */
#include "staged_change.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "file_operations.h"
#include "platform.h"
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalHeader = "pellbrook staged change 1";
constexpr std::string_view kRemoveMark = "remove\t";
constexpr std::string_view kMoveMark = "move\t";
constexpr std::string_view kJournalEnd = "end";

fs::path journalOf(const fs::path& folder) { return folder / fs::path(std::u16string(kChangeJournalName)); }

// Paths travel as UTF-8; one that would not come back the same is refused
// before anything has changed.
std::string journalPath(const std::u16string& path) {
  // toUtf8 gives empty text for an unpaired surrogate, which is refused here together with an
  // empty path. A line break in a name would split its journal line in two.
  std::string text = toUtf8(path);
  if (text.empty() || fromUtf8(text) != path || text.find_first_of("\r\n") != std::string::npos) {
    throw std::runtime_error("Program file name cannot be recorded: " + text);
  }
  return text;
}

// A journal that cannot be opened yields empty text, which fails on the missing header. Every such
// error is replaced by one that names the journal's path.
StagedChange readJournal(const fs::path& journal) {
  std::ifstream in(journal, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    if (in.bad()) throw std::runtime_error("unreadable");
    return parseJournal(text);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("Unfinished file change cannot be read: " + toUtf8(journal.u16string()));
  }
}

// Each step can be taken again: a removed file is gone already, and a staged
// file that is no longer in the staging folder has been moved in.
void carryOut(const fs::path& folder, const StagedChange& change) {
  // An error in either loop leaves the journal in place, so the next finishInterruptedChange
  // starts over from the first removal. A path belongs in one list only: a repeated removal would
  // otherwise delete a file that had already been moved in.
  const fs::path staging = stagingFolderOf(folder);
  for (const std::u16string& path : change.removed) removeFile(underFolder(folder, path));
  for (const std::u16string& path : change.staged) {
    const fs::path from = underFolder(staging, path);
    if (platform::inspectEntry(from) != platform::EntryKind::regularFile) continue;
    const fs::path to = underFolder(folder, path);
    // A new file may lie in a subfolder that the old set did not have.
    createFolders(to.parent_path());
    moveFileOver(from, to);
  }
  // The journal goes first: without it a leftover staging folder is only thrown away.
  removeFile(journalOf(folder));
  removeFolderTree(staging);
}

}  // namespace

std::string formatJournal(const StagedChange& change) {
  std::string journal(kJournalHeader);
  journal += '\n';
  for (const std::u16string& path : change.removed) journal += std::string(kRemoveMark) + journalPath(path) + '\n';
  for (const std::u16string& path : change.staged) journal += std::string(kMoveMark) + journalPath(path) + '\n';
  journal += kJournalEnd;
  journal += '\n';
  return journal;
}

StagedChange parseJournal(std::string_view text) {
  const auto unreadable = [] { return std::runtime_error("Unfinished file change cannot be read"); };
  const auto nextLine = [&text](std::string_view& line) {
    if (text.empty()) return false;
    // Without a further line feed, end is npos: the line is the whole rest and text becomes empty,
    // so the next call returns false.
    const std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return true;
  };
  // A damaged journal must not send a removal or a move outside the folder.
  const auto pathIn = [&](std::string_view line, std::string_view mark) {
    std::u16string path = fromUtf8(line.substr(mark.size()));
    if (path.empty() || checkRelativePath(path) != RelativePathCheck::inside) throw unreadable();
    return path;
  };
  std::string_view line;
  if (!nextLine(line) || line != kJournalHeader) throw unreadable();
  StagedChange change;
  while (nextLine(line)) {
    // Only the end line makes the journal whole. A text cut off inside "move\tlib.dll" could still
    // give the plausible path "lib.d", but it runs out of lines and is refused below.
    if (line == kJournalEnd) return change;
    if (line.starts_with(kRemoveMark)) {
      change.removed.push_back(pathIn(line, kRemoveMark));
    } else if (line.starts_with(kMoveMark)) {
      change.staged.push_back(pathIn(line, kMoveMark));
    } else {
      break;
    }
  }
  throw unreadable();
}

fs::path stagingFolderOf(const fs::path& folder) { return folder / fs::path(std::u16string(kStagingFolderName)); }

void finishInterruptedChange(const fs::path& folder) {
  const fs::path journal = journalOf(folder);
  if (platform::inspectEntry(journal) == platform::EntryKind::regularFile) {
    carryOut(folder, readJournal(journal));
    return;
  }
  // A journal whose writing stopped midway, under the name pellbrook-update.journal.partial. The
  // += extends the file name, where / would add a path component. Nothing has been moved or
  // removed at that point, so dropping it with the staging folder keeps the old files.
  fs::path unfinishedJournal = journal;
  unfinishedJournal += u".partial";
  if (platform::inspectEntry(unfinishedJournal) != platform::EntryKind::unreadable) removeFile(unfinishedJournal);
  if (platform::inspectEntry(stagingFolderOf(folder)) != platform::EntryKind::unreadable) {
    removeFolderTree(stagingFolderOf(folder));
  }
}

void applyStagedChange(const fs::path& folder, const StagedChange& change) {
  if (change.removed.empty() && change.staged.empty()) return;
  // If this throws, carryOut has not run and the folder's program files are as they were.
  writeFileOver(journalOf(folder), formatJournal(change));
  carryOut(folder, change);
}

// The error_code form keeps a file system error from being thrown over the failure the caller is
// already handling. What stays behind is removed by the next finishInterruptedChange.
void discardStaging(const fs::path& folder) noexcept {
  std::error_code ignored;
  fs::remove_all(stagingFolderOf(folder), ignored);
}

}  // namespace pellbrook::updater
