#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "core/state/container.h"

namespace pellbrook {

// A forced logout the server announced (the auth state's willLogout) waits
// while the user finishes a practice; leaving it ends the signed-in session
// here: the stored session is cleared, then the auth state is reset. Nothing
// happens when no forced logout waits.
void finishPendingForcedLogout(state::Container& container);

// Awaits the session's `invalidation`, logs a failure, and calls `reset` in every case.
QCoro::Task<> finishExpiredSessionCleanup(QCoro::Task<> invalidation, std::function<void()> reset);

}  // namespace pellbrook
