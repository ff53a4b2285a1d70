#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/cheats/cheat_records.h"
#include "data/areas/paging/paged_list.h"

namespace pellbrook {

class CheatApiService;

// Study tips on the server: one method per call, each deciding yes or no by
// the reply's `success` (a refusal throws in the server's words).
class CheatsService {
 public:
  explicit CheatsService(std::shared_ptr<CheatApiService> api) : api_(std::move(api)) {}

  // The articles for `subjectId` ("" for none) in the server's `sortBy` order.
  QCoro::Task<std::vector<CheatItem>> list(QString subjectId, QString sortBy);
  // One article; the server counts this read as a view.
  QCoro::Task<CheatArticle> detail(QString cheatId);
  // Toggles the user's like; the state after it, from the reply and what was shown.
  QCoro::Task<CheatLikeState> toggleLike(QString cheatId, bool wasLiked, qint64 wasCount);

 private:
  std::shared_ptr<CheatApiService> api_;
};

// The tip list: one page of every article for the subject and order read
// when the load starts. A reload asked for while one runs (another order,
// back from an article, a pull) makes that one's reply stale.
class CheatList : public PagedList<CheatItem> {
 public:
  CheatList(std::shared_ptr<CheatsService> service, std::function<QString()> subjectId);

  const QString& sortBy() const { return sortBy_; }
  // Another order reloads; the chosen one again does nothing (false).
  bool chooseSort(const QString& sortBy);

 private:
  QString sortBy_ = QString::fromLatin1(cheat_sort::kDefault);
};

// The tip wrapper over the shared client; tests point it at a server of their own.
extern const state::Provider<std::shared_ptr<CheatApiService>> cheatApiServiceProvider;
extern const state::Provider<std::shared_ptr<CheatsService>> cheatsServiceProvider;

}  // namespace pellbrook
