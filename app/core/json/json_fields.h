#pragma once

// Reading fields of JSON objects, by policy. Every reader treats a missing key
// and a null value alike ("absent"), and a value that is not an object as one
// without fields.
//
// Lenient readers take whatever kind the server sent and never throw: a text
// is read as it is, any other value in its JSON form, and numbers are also
// read from their text. Strict readers accept only the one kind they read and
// throw JsonFieldError for any other (absent is never an error).

#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "core/json/json.h"

namespace pellbrook {

// A field of the wrong kind, found by a strict reader.
class JsonFieldError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The value under `key`, or null when it is absent.
const Json* presentField(const Json& map, const char* key);
// The value under the first of `keys` that is present, or null.
const Json* presentField(const Json& map, std::initializer_list<const char*> keys);
// The value under `key`, or a JSON null when it is absent: for readers that
// take any value and give their default for null.
const Json& fieldOrNull(const Json& map, const char* key);

// --- lenient -------------------------------------------------------------------------

// Any value as text: a text as it is, null as "", anything else in its JSON form.
QString textForm(const Json& value);
// The text form of a present field; none when it is absent.
std::optional<QString> lenientText(const Json& map, const char* key);
std::optional<QString> lenientText(const Json& map, std::initializer_list<const char*> keys);
// A whole number: an integer, a fraction cut towards zero, or a decimal text
// (blanks around it allowed); none for anything else.
std::optional<qint64> lenientInteger(const Json& value);
// A number, or a decimal text; none for anything else.
std::optional<double> lenientReal(const Json& value);
// A boolean; a number is true unless it is 0; the text "true" or "false" in
// any case (not trimmed); none for anything else.
std::optional<bool> lenientBool(const Json& value);
// Only the boolean true is true.
bool isTrue(const Json& map, const char* key);

// A text, or JSON null for none.
Json textOrNull(const std::optional<QString>& text);
// A value JSON holds as it is (a number, a boolean, ...), or JSON null for none.
template <class T>
Json valueOrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// --- strict --------------------------------------------------------------------------

std::optional<QString> strictText(const Json& map, const char* key);
// An integer; a fraction or a text is the wrong kind.
std::optional<qint64> strictInteger(const Json& map, const char* key);
// Any number.
std::optional<double> strictReal(const Json& map, const char* key);
std::optional<bool> strictBool(const Json& map, const char* key);

}  // namespace pellbrook
