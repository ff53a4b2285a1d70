#pragma once

// The study journey's session guard: a request names the owner it is made
// for, and the stored token must prove to be that owner's before and after
// the server call.
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/json/json.h"

namespace pellbrook {

// Read afresh for every check.
struct JourneySession {
  QString ownerKey;
  std::optional<QString> accessToken;
  bool guest = false;
};
using JourneySessionProvider = std::function<QCoro::Task<JourneySession>()>;

// The session the secure store holds now, for the page's owner key.
QCoro::Task<JourneySession> storedJourneySession(QString ownerKey);

// The access token when the session is `expectedOwner`'s own: not a guest,
// the same owner (neither empty nor "guest"), a token whose claims name the
// owner as `sub` (text) and carry no other `userid`. Throws JourneyLoginRequired.
QString requireJourneySession(const QString& expectedOwner, const JourneySession& session);

// Runs `action` with the owner's token, checking the session three times
// (before, again before the call, after it) and `stopped` between every step.
// Throws JourneyLoginRequired, or a state error: "学习请求已停止" once
// stopped, "登录状态正在更新，请稍后重试" when the token changed meanwhile.
QCoro::Task<Json> withJourneySession(QString expectedOwner, JourneySessionProvider provider,
                                     std::function<QCoro::Task<Json>(QString accessToken)> action,
                                     std::function<bool()> stopped);

}  // namespace pellbrook
