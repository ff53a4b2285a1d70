#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Gold rewards and the ledger's history, per account (a guest's too). The
// daily online reward is paid once per Asia/Shanghai day; later claims that
// day are answered with `awarded` false.
void installGoldRoutes(DevServer& server);

}  // namespace pellbrook::devserver
