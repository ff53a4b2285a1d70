#pragma once

#include "core/errors/app_error.h"

namespace pellbrook {

// An operation refused in the current state ("练题记录创建失败，请稍后重试").
class StateError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("Bad state: ") + message(); }
};

}  // namespace pellbrook
