#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The flash-card review service under "/v1/srs/": plain JSON without tokens
// (its requests carry no identity, so all callers share one state). Sample
// decks "deck_1", the two recommended decks and "default"; a card rated is
// due again after a time that grows with its rating; the figures come from
// the study logs.
void installSrsRoutes(DevServer& server);

}  // namespace pellbrook::devserver
