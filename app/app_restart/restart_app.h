#pragma once

#include <functional>

namespace pellbrook {

// The process-wide restart slot: the mounted bootstrap puts its restart there
// and clears it when it goes away.
std::function<void()>& restartHook();

// Full in-app restart: a new provider container and router under a new
// generation of the whole tree. Does nothing when no bootstrap is mounted.
void restartApp();

}  // namespace pellbrook
