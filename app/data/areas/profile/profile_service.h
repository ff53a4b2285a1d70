#pragma once

#include <QString>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/storage/user_data/data_reset_service.h"

namespace pellbrook {

class AuthApiService;
class UserApiService;

// The practice data a reset removes, on this computer and on the server.
using ResetStatistics = std::vector<ResetCount>;

// The online lines of a data-stats reply, in the dialog's order: "答题记录（在线）",
// "考试记录（在线）", "笔记（在线）", "收藏（在线）". A reply that does not say yes
// leaves every count unknown; a count that is missing or not a number leaves
// that one unknown. The notes line counts the comments "我的笔记" lists
// (`commentCount`).
ResetStatistics onlineStatisticsFrom(const Json& reply);

// The signed-in user's account and data on the server, as the profile and
// the phone binding page use them.
class ProfileService {
 public:
  ProfileService(std::shared_ptr<AuthApiService> auth, std::shared_ptr<UserApiService> user)
      : auth_(std::move(auth)), user_(std::move(user)) {}

  // A guest binds a phone number and a password to its device account and
  // becomes a signed-in account: the reply's tokens (and sid and version) are
  // stored, and the session is no longer a guest's. Nothing is stored unless
  // the server said yes (requireSucceededOrCodeZero) and sent both tokens.
  QCoro::Task<> bindGuestAccount(QString phone, QString password);
  // The server's counts (onlineStatisticsFrom). Never fails: what cannot be
  // had is unknown, and logged.
  QCoro::Task<ResetStatistics> onlineStatistics();
  // Removes the user's practice data on the server; a refusal fails with the
  // server's words (requireSucceeded).
  QCoro::Task<> resetServerData();

 private:
  std::shared_ptr<AuthApiService> auth_;
  std::shared_ptr<UserApiService> user_;
};

// Over the process-wide auth wrapper and the shared client's user endpoints.
extern const state::Provider<std::shared_ptr<ProfileService>> profileServiceProvider;

}  // namespace pellbrook
