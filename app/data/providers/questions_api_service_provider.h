#pragma once

#include <memory>

#include "core/state/provider.h"
#include "data/api/api_client.h"
#include "data/api/services/questions_api_service.h"

namespace pellbrook {

// The question endpoints over the shared API client, kept for the life of the
// container.
inline const state::Provider<std::shared_ptr<QuestionsApiService>> questionsApiServiceProvider(
    [](state::Ref&) { return std::make_shared<QuestionsApiService>(apiClient()); },
    QStringLiteral("questionsApiServiceProvider"));

}  // namespace pellbrook
