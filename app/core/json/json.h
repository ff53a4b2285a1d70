#pragma once

// The app's JSON type keeps key order (request bodies, envelopes and stored
// records have a fixed key order) and tells integers from fractions.
#include <nlohmann/json.hpp>

#include <QString>

namespace pellbrook {
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }
}  // namespace pellbrook
