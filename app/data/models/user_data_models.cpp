/*
 * Builds key-value and note records from rows of the user database, also type-checking columns it
 * does not keep.
 */
#include "data/models/user_data_models.h"

#include "data/models/row_reader.h"

namespace pellbrook {
using namespace row_reader;

KeyValue KeyValue::fromMap(const SqlRow& row) {
  KeyValue kv{text(row, u"value")};
  checkText(row, u"key");
  return kv;
}

Note Note::fromMap(const SqlRow& row) {
  // A missing updateTime reads as 0, which gives the epoch.
  Note n{text(row, u"id"), text(row, u"questionid"), text(row, u"content"),
         QDateTime::fromMSecsSinceEpoch(integer(row, u"updateTime"))};
  checkInteger(row, u"createTime");
  return n;
}

}  // namespace pellbrook
