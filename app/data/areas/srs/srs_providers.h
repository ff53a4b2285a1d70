#pragma once

#include <memory>

#include "core/state/provider.h"
#include "data/areas/srs/srs_api_service.h"
#include "data/areas/srs/srs_records.h"
#include "data/areas/srs/srs_study_log_outbox.h"

namespace pellbrook {

// The review server's client, on the base URL in force when it is first read.
extern const state::Provider<std::shared_ptr<SrsApiService>> srsApiServiceProvider;
// The signed-in user's figures; fetched again for another user and whenever
// the dashboard invalidates them (each visit, 重新加载).
extern const state::FutureProvider<SrsUserStats> srsUserStatsProvider;
// The pending ratings, kept while the container lives (see SrsStudyLogOutbox).
extern const state::FutureProvider<std::shared_ptr<SrsStudyLogOutbox>> srsStudyLogOutboxProvider;

}  // namespace pellbrook
