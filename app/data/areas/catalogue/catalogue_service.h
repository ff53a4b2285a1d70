#pragma once

#include <QString>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/catalogue/catalogue_records.h"

namespace pellbrook {

class InitApiService;

// The chapter catalogue of a subject with the signed-in user's statistics. A
// refused request fails with the server's words, never reads as "no chapters".
class CatalogueService {
 public:
  explicit CatalogueService(std::shared_ptr<InitApiService> init) : init_(std::move(init)) {}

  // The flat list, sorted (sortFlatChapters).
  QCoro::Task<std::vector<FlatChapter>> chapterListFlat(QString subjectId);
  // The tree of chapters and sub-chapters, rolled up (normalizeChapterTree).
  QCoro::Task<std::vector<ChapterNode>> chapterTree(QString subjectId);

 private:
  std::shared_ptr<InitApiService> init_;
};

// Over the shared client's catalogue endpoints (initApiServiceProvider).
extern const state::Provider<std::shared_ptr<CatalogueService>> catalogueServiceProvider;

}  // namespace pellbrook
