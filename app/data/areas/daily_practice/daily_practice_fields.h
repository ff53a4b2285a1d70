#pragma once

// Reading and writing the daily check-in's records. Reading is strict: a
// value of the wrong kind fails the whole read (JsonFieldError); a missing key
// or a null takes the field's default.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook::daily_fields {

// The fields of one record's map; a value that is not a map fails.
class Fields {
 public:
  Fields(const Json& map, const char* record);

  QString text(const char* key, const QString& fallback = {}) const;
  int integer(const char* key, int fallback = 0) const;
  bool flag(const char* key, bool fallback = false) const;
  double fraction(const char* key) const;
  // A list of texts: each element in its text form (12 reads "12").
  QStringList texts(const char* key) const;
  // Only checked: text or absent.
  void checkText(const char* key) const;
  // `camel` when it is present, else `pascal`.
  const char* either(const char* camel, const char* pascal) const;

  // A list of records, each element a map.
  template <class Record>
  QList<Record> records(const char* key) const {
    QList<Record> out;
    for (const Json& element : list(key)) out << Record::fromMap(element);
    return out;
  }
  // A nested record; absent reads as an empty map.
  template <class Record>
  Record record(const char* key) const {
    const Json* value = presentField(map_, key);
    return Record::fromMap(value ? *value : Json::object());
  }
  // A nested record only when the value is a map; anything else is none.
  template <class Record>
  std::optional<Record> recordIfMap(const char* key) const {
    const Json* value = presentField(map_, key);
    if (!value || !value->is_object()) return std::nullopt;
    return Record::fromMap(*value);
  }

 private:
  const Json& list(const char* key) const;
  const Json& map_;
};

Json textsJson(const QStringList& texts);

template <class Record>
Json recordsJson(const QList<Record>& records) {
  Json out = Json::array();
  for (const Record& r : records) out.push_back(r.toMap());
  return out;
}

template <class Record>
Json recordOrNull(const std::optional<Record>& record) {
  return record ? record->toMap() : Json(nullptr);
}

}  // namespace pellbrook::daily_fields
