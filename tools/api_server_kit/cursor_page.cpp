/*
 * Cuts one page out of a JSON list, finding the cursor's entry by a linear search.
 */
#include "api_server_kit/cursor_page.h"

#include <algorithm>
#include <string>

namespace pellbrook::apiserver {

Json cursorPage(const Json& items, const QString& cursor, int limit, const char* idKey, const char* cursorKey) {
  const auto idOf = [idKey](const Json& item) { return item.value(idKey, Json("")).get<std::string>(); };
  std::size_t start = 0;
  if (!cursor.isEmpty()) {
    const std::string after = cursor.toStdString();
    const auto found = std::find_if(items.begin(), items.end(), [&](const Json& item) { return idOf(item) == after; });
    // Starts behind the cursor's entry: found at index 2, the page begins at 3. An unknown cursor
    // starts at the end, which gives an empty page.
    start = found == items.end() ? items.size() : std::size_t(found - items.begin()) + 1;
  }
  Json page = Json::array();
  for (std::size_t i = start; i < items.size() && page.size() < std::size_t(limit); ++i) page.push_back(items[i]);
  const bool more = start + page.size() < items.size();
  Json out = Json::object();
  out["items"] = page;
  // With a limit of 0 entries remain but the page is empty, and back() needs an element.
  out[cursorKey] = more && !page.empty() ? Json(idOf(page.back())) : Json();
  return out;
}

}  // namespace pellbrook::apiserver
