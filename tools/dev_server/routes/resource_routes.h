#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The resource market, kept in "resources.json": five categories, some 25
// seeded resources of other users with screenshots under "/files/market/"
// (full addresses, no token needed), lists of 10 per page from 0 filtered
// by `classId` and `title`. A purchase debits the buyer and credits the
// uploader in the gold ledger (`resource_purchase_debit`,
// `resource_sale_credit`) and answers with the resource in `msg`; a
// resource's `yunPath` and `yunPwd` are shown only to its buyers and its
// uploader. An upload is a multipart form with its screenshot; a price that
// is no whole number of 0 or more is refused.
void installResourceRoutes(DevServer& server);

}  // namespace pellbrook::devserver
