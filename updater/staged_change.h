#pragma once
// Replacing several files of one folder so that a crash leaves the old set of
// files or the new one, never a mix. The new files are prepared in a staging
// folder inside the folder (one volume, so putting them in place is a rename
// each). Then a journal, written in one step, records what is moved in and
// what is removed; from then on the change counts as made. Whoever finds the
// journal finishes the change; a staging folder without one is thrown away.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellbrook::updater {

inline constexpr std::u16string_view kStagingFolderName = u"pellbrook-update.staging";
inline constexpr std::u16string_view kChangeJournalName = u"pellbrook-update.journal";

struct StagedChange {
  std::vector<std::u16string> removed;  // relative paths removed from the folder, first
  std::vector<std::u16string> staged;   // relative paths moved from the staging folder into the folder
};

// The journal's text: a header line, one line per removed and per staged
// path (UTF-8), and an end line. Throws when a path cannot be recorded.
std::string formatJournal(const StagedChange& change);

// The change a journal's text records; throws std::runtime_error when the
// text is not a whole journal or a path would leave the folder.
StagedChange parseJournal(std::string_view text);

// Where the files of a change to `folder` are prepared, at their relative paths.
std::filesystem::path stagingFolderOf(const std::filesystem::path& folder);

// Finishes a change to `folder` whose journal was written, or throws away
// the staging folder of one that was still being prepared. Call it before
// reading or changing the folder's files.
void finishInterruptedChange(const std::filesystem::path& folder);

// Records the change, applies it, then removes the journal and the staging
// folder. Every staged file must be in the staging folder.
void applyStagedChange(const std::filesystem::path& folder, const StagedChange& change);

// After a failure while preparing: the staging folder goes, as far as it can.
void discardStaging(const std::filesystem::path& folder) noexcept;

}  // namespace pellbrook::updater
