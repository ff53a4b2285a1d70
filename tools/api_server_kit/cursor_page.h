#pragma once

// One page of a list read by cursor: the entries after the one the cursor
// names, as the /v2 lists of the servers page them.
#include <QString>

#include "core/json/json.h"

namespace pellbrook::apiserver {

// {"items": up to `limit` entries after the one whose `idKey` is `cursor`
// (from the start when it is empty; none when no entry has that id),
// cursorKey: the `idKey` of the page's last entry when more follow, else null}.
Json cursorPage(const Json& items, const QString& cursor, int limit, const char* idKey, const char* cursorKey);

}  // namespace pellbrook::apiserver
