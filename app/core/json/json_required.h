#pragma once

// Readers for records whose keys must be there: each throws JsonFieldError
// naming the key when it is missing, null or of the wrong kind, so one bad
// field rejects the record instead of filling it with a default.

#include <string>

#include <QString>

#include "core/json/json_fields.h"

namespace pellbrook {

inline void requireObject(const Json& value, const char* what) {
  if (!value.is_object()) throw JsonFieldError(std::string(what) + " is not an object");
}

[[noreturn]] inline void throwRequiredKeyMissing(const char* key) {
  throw JsonFieldError(std::string("required key missing: ") + key);
}

inline QString requiredText(const Json& map, const char* key) {
  auto text = strictText(map, key);
  if (!text) throwRequiredKeyMissing(key);
  return *text;
}

inline qint64 requiredInteger(const Json& map, const char* key) {
  auto number = strictInteger(map, key);
  if (!number) throwRequiredKeyMissing(key);
  return *number;
}

inline bool requiredBool(const Json& map, const char* key) {
  auto flag = strictBool(map, key);
  if (!flag) throwRequiredKeyMissing(key);
  return *flag;
}

}  // namespace pellbrook
