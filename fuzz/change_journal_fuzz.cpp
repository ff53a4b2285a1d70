// The journal of a staged change, as the next run of the updater finds it
// after a crash (or a damaged disk): read it, and never let it name a path
// outside the folder; a journal that was written reads back the same.
#include "fuzz_target.h"

#include <stdexcept>

#include "file_operations.h"
#include "staged_change.h"
#include "text_encoding.h"

using namespace pellbrook::updater;

PELLBROOK_FUZZ_TARGET(change_journal)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const StagedChange change = parseJournal(text);
    for (const auto* list : {&change.removed, &change.staged}) {
      for (const std::u16string& path : *list) {
        PELLBROOK_FUZZ_CHECK(!path.empty() && checkRelativePath(path) == RelativePathCheck::inside);
      }
    }
    const StagedChange again = parseJournal(formatJournal(change));
    PELLBROOK_FUZZ_CHECK(again.removed == change.removed && again.staged == change.staged);
  } catch (const std::runtime_error&) {
    // Unreadable, or a path that cannot be recorded: documented refusals.
  }
  return 0;
}
