#pragma once

// The study journey's failures. A state error carries the words the hosted
// page is answered with; a login-required one is answered "login_required".
#include "core/errors/app_error.h"

namespace pellbrook {

namespace journey_texts {
inline const QString kStopped = QStringLiteral("学习请求已停止");
inline const QString kSessionChanging = QStringLiteral("登录状态正在更新，请稍后重试");
inline const QString kUnavailable = QStringLiteral("学习服务暂不可用，请稍后重试");
inline const QString kTimedOut = QStringLiteral("学习服务响应超时，请稍后重试");
inline const QString kLoginRequired = QStringLiteral("login_required");
}  // namespace journey_texts

class JourneyStateError : public AppError {
 public:
  using AppError::AppError;
};

// The study journey needs a new login.
class JourneyLoginRequired : public JourneyStateError {
 public:
  JourneyLoginRequired() : JourneyStateError(journey_texts::kLoginRequired) {}
};

// The server has no study journey open for the course; the message is the server's.
class JourneyCourseUnavailable : public JourneyStateError {
 public:
  using JourneyStateError::JourneyStateError;
};

// The page's request is malformed; it is dropped unanswered.
class JourneyFormatError : public AppError {
 public:
  using AppError::AppError;
};

}  // namespace pellbrook
