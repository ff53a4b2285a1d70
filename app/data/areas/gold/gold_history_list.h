#pragma once

#include <memory>

#include "data/areas/gold/gold_records.h"
#include "data/areas/paging/paged_list.h"

namespace pellbrook {

class GoldService;

// The signed-in user's gold ledger, page by page from 0 (20 rows a page);
// the server's `hasMore` says whether another page follows. A pull to
// refresh while a later page loads makes that page's reply stale: it is
// never appended to the refreshed rows.
class GoldHistoryList : public PagedList<GoldHistoryItem> {
 public:
  explicit GoldHistoryList(std::shared_ptr<GoldService> service);
};

}  // namespace pellbrook
