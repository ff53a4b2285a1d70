/*
 * Gathers the endpoint wrappers and offers them in two ways. ApiService holds one wrapper per area
 * as a plain member, all built from the same client, and apiService() gives the shared aggregate.
 * The providers below serve code that works through the container: apart from the auth one, which
 * points into the aggregate, they build separate wrappers over apiClient(). Overriding a provider
 * therefore leaves the aggregate's members as they were.
 */
#pragma once

#include <memory>

#include "core/state/provider.h"
#include "data/api/services/answer_api_service.h"
#include "data/api/services/auth_api_service.h"
#include "data/api/services/cheat_api_service.h"
#include "data/api/services/comment_api_service.h"
#include "data/api/services/daily_practice_api_service.h"
#include "data/api/services/exam_api_service.h"
#include "data/api/services/favorite_api_service.h"
#include "data/api/services/feature_request_api_service.h"
#include "data/api/services/gold_api_service.h"
#include "data/api/services/init_api_service.h"
#include "data/api/services/message_api_service.h"
#include "data/api/services/pdf_resource_api_service.h"
#include "data/api/services/questions_api_service.h"
#include "data/api/services/resource_api_service.h"
#include "data/api/services/stats_api_service.h"
#include "data/api/services/user_api_service.h"

namespace pellbrook {

// The endpoint wrappers most callers need, all on one client.
struct ApiService {
  // Inside the initialiser list `client` means the parameter, so each wrapper receives the
  // caller's client directly. A new wrapper needs both a member below and an entry here, in the
  // same order.
  explicit ApiService(ApiClient& client)
      : client(client),
        auth(client),
        init(client),
        cheat(client),
        featureRequest(client),
        message(client),
        resource(client),
        gold(client),
        comment(client),
        exam(client),
        favorite(client),
        stats(client),
        user(client) {}

  // A reference, not owned: the client must outlive this struct, which also cannot be reassigned
  // because of it.
  ApiClient& client;
  AuthApiService auth;
  InitApiService init;
  CheatApiService cheat;
  FeatureRequestApiService featureRequest;
  MessageApiService message;
  ResourceApiService resource;
  GoldApiService gold;
  CommentApiService comment;
  ExamApiService exam;
  FavoriteApiService favorite;
  StatsApiService stats;
  UserApiService user;
};

// The process-wide aggregate over `apiClient()`, created on first use.
ApiService& apiService();

// Wrappers for the provider container, each over the shared client; tests
// override them to point at a server of their own.
template <class Service>
state::Provider<std::shared_ptr<Service>> apiServiceOnSharedClient(const char* name) {
  // The lambda captures nothing and calls apiClient() when the provider runs it, making a new
  // wrapper on each run. The name is stored as a QString, for which the helper takes UTF-8.
  return state::Provider<std::shared_ptr<Service>>(
      [](state::Ref&) { return std::make_shared<Service>(apiClient()); }, QString::fromUtf8(name));
}

// The process-wide aggregate's auth wrapper (not owned: it lives for the process).
inline const state::Provider<std::shared_ptr<AuthApiService>> authApiServiceProvider(
    [](state::Ref&) { return std::shared_ptr<AuthApiService>(&apiService().auth, [](AuthApiService*) {}); },
    QStringLiteral("authApiServiceProvider"));
// Not the same object as apiService().exam, though both talk through a client of the same type.
// Being inline, each of these variables is one object across all source files that include the
// header.
inline const auto examApiServiceProvider = apiServiceOnSharedClient<ExamApiService>("examApiServiceProvider");
// ApiService has no answer member, so here the provider is the way to the wrapper; the same holds
// for the daily-practice, PDF and questions wrappers.
inline const auto answerApiServiceProvider = apiServiceOnSharedClient<AnswerApiService>("answerApiServiceProvider");
inline const auto commentApiServiceProvider =
    apiServiceOnSharedClient<CommentApiService>("commentApiServiceProvider");
inline const auto userApiServiceProvider = apiServiceOnSharedClient<UserApiService>("userApiServiceProvider");
inline const auto initApiServiceProvider = apiServiceOnSharedClient<InitApiService>("initApiServiceProvider");
inline const auto statsApiServiceProvider = apiServiceOnSharedClient<StatsApiService>("statsApiServiceProvider");
inline const auto favoriteApiServiceProvider =
    apiServiceOnSharedClient<FavoriteApiService>("favoriteApiServiceProvider");
inline const auto goldApiServiceProvider = apiServiceOnSharedClient<GoldApiService>("goldApiServiceProvider");
inline const auto dailyPracticeApiServiceProvider =
    apiServiceOnSharedClient<DailyPracticeApiService>("dailyPracticeApiServiceProvider");
inline const auto pdfResourceApiServiceProvider =
    apiServiceOnSharedClient<PdfResourceApiService>("pdfResourceApiServiceProvider");
inline const auto questionsApiServiceProvider =
    apiServiceOnSharedClient<QuestionsApiService>("questionsApiServiceProvider");
inline const auto messageApiServiceProvider =
    apiServiceOnSharedClient<MessageApiService>("messageApiServiceProvider");
inline const auto featureRequestApiServiceProvider =
    apiServiceOnSharedClient<FeatureRequestApiService>("featureRequestApiServiceProvider");

}  // namespace pellbrook
