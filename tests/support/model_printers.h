#pragma once

// Readable failure messages for the app's own models in GoogleTest assertions.
#include <ostream>

#include "core/json/json.h"
#include "data/models/user_model.h"

namespace pellbrook {
inline void PrintTo(const User& user, std::ostream* os) { *os << user.toJson().dump(); }
}  // namespace pellbrook
