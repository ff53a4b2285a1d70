#pragma once

#include <QString>

#include <memory>

#include <QCoro/QCoroTask>

#include "data/areas/profile/profile_service.h"

namespace pellbrook {

namespace state {
class Container;
}

// The local counts, then the server's. Never fails: whatever cannot be read
// is unknown (and logged), never shown as 0.
QCoro::Task<ResetStatistics> loadResetStatistics(std::shared_ptr<state::Container> container);

// How a reset ended.
struct ResetOutcome {
  enum class Kind {
    Done,          // both sides are empty: the app restarts
    Refused,       // nothing was removed anywhere
    LocalFailed,   // the server's data is gone, this computer's records stayed
  };
  Kind kind = Kind::Done;
  // What the user reads ("数据已重置，正在刷新应用...", "重置失败: …", …).
  QString message;
};

// Removes the user's practice data: first on the server, and only once it
// said yes, on this computer (the database works on its own thread). A
// refusal or a failed request removes nothing; a local failure after the
// server agreed is told as exactly that. Never throws.
QCoro::Task<ResetOutcome> resetUserData(std::shared_ptr<state::Container> container);

}  // namespace pellbrook
