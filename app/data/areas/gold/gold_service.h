#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/gold/gold_records.h"

namespace pellbrook {

class GoldApiService;

// The gold area on the server: the rewards a user claims and the ledger (the
// balance itself is the current user's `gold`). Every call reads its reply the same way:
// a reply that is no object fails with the call's "format" text, a yes gives
// the result read from the reply's top level (where the client copies the
// keys of `data`), a no fails in the server's words or the call's default
// text; transport failures pass through unchanged.
class GoldService {
 public:
  explicit GoldService(std::shared_ptr<GoldApiService> api) : api_(std::move(api)) {}
  virtual ~GoldService() = default;

  // Today's reward for time spent in the app; `awarded` false: already given.
  virtual QCoro::Task<GoldRewardResult> addForDailyPunch();
  // The one-tap rewards for a review and for following on Douyin.
  virtual QCoro::Task<GoldRewardResult> addForComment();
  virtual QCoro::Task<GoldRewardResult> addForDouyin();
  // One page of the ledger (20 rows, `pageIndex` from 0), read from `data`
  // when it is an object, else from the top level.
  virtual QCoro::Task<GoldHistoryPage> getHistory(int pageIndex);

 private:
  std::shared_ptr<GoldApiService> api_;
};

// One per container, over the shared client's gold endpoints (goldApiServiceProvider).
extern const state::Provider<std::shared_ptr<GoldService>> goldServiceProvider;

}  // namespace pellbrook
