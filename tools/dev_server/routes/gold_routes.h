#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Gold rewards and the ledger's history, per account (a guest's too). Each
// reward (online +10, review +50, Douyin +50) is paid once per Asia/Shanghai
// day; later claims that day are answered with `awarded` false.
void installGoldRoutes(DevServer& server);

}  // namespace pellbrook::devserver
