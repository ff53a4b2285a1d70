#pragma once

#include <QString>

#include <functional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The API client's two process-wide auth hooks. The app root fills them once
// the privacy agreement is accepted; the client calls them:
//  - onAuthEvent(code): "refresh_success", "session_revoked", "refresh_failed", ...
//  - onSessionExpired(): a reply said the user is no longer signed in.
// An empty slot is simply not called.
struct ApiAuthHooks {
  static std::function<void(const QString& code)>& onAuthEvent();
  static std::function<QCoro::Task<>()>& onSessionExpired();
  static void resetForTesting();
};

}  // namespace pellbrook
