/*
 * Reads the ledger's JSON into records, the page reader calling the item reader for each object in
 * `items`. A number that cannot be read becomes 0, so one odd figure does not cost the row.
 */
#include "data/areas/gold/gold_records.h"

#include "core/json/json_fields.h"
#include "core/time/shown_time.h"

namespace pellbrook {

qint64 goldInteger(const Json& value) { return lenientInteger(value).value_or(0); }

std::optional<QDateTime> goldTime(const QString& text) { return readServerTime(text, UnzonedTime::kServiceZone); }

GoldHistoryItem readGoldHistoryItem(const Json& object) {
  const auto text = [&object](const char* key) { return textForm(fieldOrNull(object, key)); };
  GoldHistoryItem item;
  item.id = text("id");
  item.title = text("title");
  item.scene = text("scene");
  item.delta = goldInteger(fieldOrNull(object, "delta"));
  item.balanceAfter = goldInteger(fieldOrNull(object, "balanceAfter"));
  // Parsed only when the field is present; a row without it keeps an empty time.
  if (presentField(object, "createTime")) item.createTime = goldTime(text("createTime"));
  item.resourceTitle = text("resourceTitle");
  item.counterpartyNickName = text("counterpartyNickName");
  return item;
}

GoldHistoryPage readGoldHistoryPage(const Json& object) {
  GoldHistoryPage page;
  page.hasMore = isTrue(object, "hasMore");
  const Json* items = presentField(object, "items");
  // A missing or non-array `items` gives an empty page that still carries `hasMore`.
  if (!items || !items->is_array()) return page;
  for (const Json& element : *items) {
    if (element.is_object()) page.items.push_back(readGoldHistoryItem(element));
  }
  return page;
}

}  // namespace pellbrook
