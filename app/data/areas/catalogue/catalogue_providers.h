#pragma once

#include <QString>

#include <vector>

#include "core/state/provider.h"
#include "data/areas/catalogue/catalogue_records.h"

namespace pellbrook {

// The signed-in user's chapter statistics of a subject, fetched once per run
// and user; the pages invalidate an entry to fetch again (retry, return from
// a practice).
extern const state::FutureProviderFamily<std::vector<FlatChapter>, QString> chapterListFlatProvider;
extern const state::FutureProviderFamily<std::vector<ChapterNode>, QString> chapterTreeProvider;

}  // namespace pellbrook
