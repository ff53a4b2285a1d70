#pragma once

// The app's JSON type, complete (headers that only name it include
// "core/json/json_fwd.h").
#include <nlohmann/json.hpp>

#include <QString>

#include "core/json/json_fwd.h"

namespace pellbrook {
inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }
}  // namespace pellbrook
