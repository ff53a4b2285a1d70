#pragma once

// Small helpers shared by the files of the signed-in holder, split by job:
// current_user_provider.cpp (the holder, its start-up restore and refresh),
// current_user_phone_sign_in.cpp, current_user_sign_out.cpp,
// current_user_external_sign_in.cpp and current_user_analytics.cpp.

#include <QString>

#include <optional>

#include "utils/log_utils.h"

namespace pellbrook::current_user_internal {

inline void log(const QString& line) { LogUtils::log(line); }

inline QString orNull(const QString& text) { return text.isEmpty() ? QStringLiteral("null") : text; }

inline QString presence(const std::optional<QString>& value, const char* missing) {
  return value && !value->isEmpty() ? QStringLiteral("exists") : QString::fromLatin1(missing);
}

}  // namespace pellbrook::current_user_internal
