/*
 * Implements the strict field reader the daily records share: each getter looks up one key, throws
 * JsonFieldError on a wrong kind and falls back when the key is absent.
 */
#include "data/areas/daily_practice/daily_practice_fields.h"

#include <limits>

namespace pellbrook::daily_fields {

namespace {
// list() returns a reference, so an absent list needs an empty one that outlives the call.
const Json kEmptyList = Json::array();
}

// Keeps a reference to the map, not a copy: the reader must not outlive it.
Fields::Fields(const Json& map, const char* record) : map_(map) {
  if (!map.is_object()) throw JsonFieldError(std::string(record) + ": a map expected");
}

QString Fields::text(const char* key, const QString& fallback) const { return strictText(map_, key).value_or(fallback); }

int Fields::integer(const char* key, int fallback) const {
  const std::optional<qint64> value = strictInteger(map_, key);
  if (!value) return fallback;
  // Checked before narrowing: 2147483648 throws instead of wrapping to a negative count.
  if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
    throw JsonFieldError(std::string(key) + ": out of range");
  }
  return static_cast<int>(*value);
}

bool Fields::flag(const char* key, bool fallback) const { return strictBool(map_, key).value_or(fallback); }

double Fields::fraction(const char* key) const { return strictReal(map_, key).value_or(0.0); }

QStringList Fields::texts(const char* key) const {
  QStringList out;
  for (const Json& element : list(key)) out << textForm(element);
  return out;
}

void Fields::checkText(const char* key) const { (void)strictText(map_, key); }

// With neither key present it gives `pascal`, whose lookup then yields the default.
const char* Fields::either(const char* camel, const char* pascal) const {
  return presentField(map_, camel) ? camel : pascal;
}

const Json& Fields::list(const char* key) const {
  const Json* value = presentField(map_, key);
  if (!value) return kEmptyList;
  if (!value->is_array()) throw JsonFieldError(std::string(key) + ": a list expected");
  return *value;
}

Json textsJson(const QStringList& texts) {
  Json out = Json::array();
  for (const QString& t : texts) out.push_back(toStd(t));
  return out;
}

}  // namespace pellbrook::daily_fields
