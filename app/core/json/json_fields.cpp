/*
 * Reads values out of JSON objects under two policies, both resting on presentField(), which folds
 * a missing key, a null value and a non-object into a null pointer. Lenient readers convert what
 * they can and give none for the rest. Strict readers give none only for an absent field and throw
 * through wrongKind() for another kind.
 */
#include "core/json/json_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pellbrook {
namespace {

// For a text under "age" read as an integer the message is: field "age" is string, not an integer.
[[noreturn]] void wrongKind(const char* key, const char* expected, const Json& value) {
  throw JsonFieldError(std::string("field \"") + key + "\" is " + value.type_name() + ", not " + expected);
}

}  // namespace

const Json* presentField(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  // The pointer reaches into `map`, and an ordered_json object stores its members in a vector, so
  // even adding another key may invalidate it.
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

const Json* presentField(const Json& map, std::initializer_list<const char*> keys) {
  // A null under an earlier key does not end the search: {"a": null, "b": 1} with keys a, b gives
  // 1.
  for (const char* key : keys) {
    if (const Json* value = presentField(map, key)) return value;
  }
  return nullptr;
}

const Json& fieldOrNull(const Json& map, const char* key) {
  // One shared null that outlives the call, so a reference can be returned for an absent field.
  static const Json kNull;
  const Json* value = presentField(map, key);
  return value ? *value : kNull;
}

QString textForm(const Json& value) {
  // Texts are taken before dump(), which would put quotes around them and escape their contents.
  if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
  if (value.is_null()) return {};
  return QString::fromStdString(value.dump());
}

std::optional<QString> lenientText(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  return value ? std::optional<QString>(textForm(*value)) : std::nullopt;
}

std::optional<QString> lenientText(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = presentField(map, keys);
  return value ? std::optional<QString>(textForm(*value)) : std::nullopt;
}

std::optional<qint64> lenientInteger(const Json& value) {
  // Must come before the is_number_integer() test, which is true for unsigned values as well:
  // 9223372036854775808 would pass there and turn negative in qint64.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double cut = std::trunc(value.get<double>());
    // Outside qint64 (and not finite) has no whole-number reading.
    if (!std::isfinite(cut) || cut >= 9.2e18 || cut <= -9.2e18) return std::nullopt;
    return static_cast<qint64>(cut);
  }
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  // Only whole numbers parse here, so the text "12.5" gives none although the number 12.5 gives
  // 12.
  const qint64 parsed = textForm(value).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<double> lenientReal(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const double parsed = textForm(value).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(parsed) : std::nullopt;
}

std::optional<bool> lenientBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Only real numbers follow the zero rule; the texts "0" and "1" fall through to none.
  if (value.is_number()) return value.get<double>() != 0;
  if (!value.is_string()) return std::nullopt;
  const QString text = textForm(value);
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

bool isTrue(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  return value && value->is_boolean() && value->get<bool>();
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

std::optional<QString> strictText(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongKind(key, "a text", *value);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<qint64> strictInteger(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  if (!value) return std::nullopt;
  // Goes by how the number was written: 5 passes, while 5.0 is held as a fraction and throws.
  if (!value->is_number_integer()) wrongKind(key, "an integer", *value);
  // The parser holds non-negative integers as unsigned, so one above the qint64 maximum has to be
  // stopped before get() would wrap it to a negative number.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
    wrongKind(key, "an integer within 64 bits", *value);
  }
  return value->get<qint64>();
}

std::optional<double> strictReal(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  return value->get<double>();
}

std::optional<bool> strictBool(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) wrongKind(key, "a boolean", *value);
  return value->get<bool>();
}

}  // namespace pellbrook
