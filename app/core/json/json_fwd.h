#pragma once

// The app's JSON type, named without its definition (about 25,000 lines that
// every including object would parse): enough for headers that only pass it by
// reference, return it or name it in a declaration. Code that builds, reads or
// holds a Json includes "core/json/json.h".
//
// It keeps key order (request bodies, envelopes and stored records have a
// fixed key order) and tells integers from fractions.
#include <nlohmann/json_fwd.hpp>

namespace pellbrook {
using Json = nlohmann::ordered_json;
}  // namespace pellbrook
