/*
 * Bundles the endpoint wrappers of many areas into one object, so that a test can reach the server
 * without building each wrapper. Every member is constructed from the same `ApiClient`, so calls
 * through different areas share that client's setup. `apiService()` offers a process-wide
 * instance, while a test with its own client can construct another.
 */
#pragma once

#include <memory>

#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/attempts/stats_api_service.h"
#include "data/areas/catalogue/init_api_service.h"
#include "data/areas/cheats/cheat_api_service.h"
#include "data/areas/comments/comment_api_service.h"
#include "data/areas/daily_practice/daily_practice_api_service.h"
#include "data/areas/favorites/favorite_api_service.h"
#include "data/areas/feature_requests/feature_request_api_service.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/messages/message_api_service.h"
#include "data/areas/pdf_resources/pdf_resource_api_service.h"
#include "data/areas/profile/user_api_service.h"
#include "data/areas/question_update/questions_api_service.h"
#include "data/areas/resources/resource_api_service.h"
#include "data/session/auth_api_service.h"
#include "data/session/wechat_config_api_service.h"

namespace pellbrook {

// The areas' endpoint wrappers, all on one client: for tests that call the
// server directly (seeding, checking what it holds).
struct ApiService {
  // Inside the initialisers `client` names the parameter, not the member, so the wrappers receive
  // the caller's object directly.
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
        user(client),
        wechatConfig(client) {}

  // Held by reference and not owned: the client must outlive this struct.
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
  WechatConfigApiService wechatConfig;
};

// The process-wide aggregate over `apiClient()`, created on first use.
ApiService& apiService();

}  // namespace pellbrook
