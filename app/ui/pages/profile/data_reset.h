#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "data/services/user_data/data_reset_service.h"

namespace pellbrook {

namespace state {
class Container;
}

// The practice data a reset removes, on this computer and on the server.
using ResetStatistics = std::vector<ResetCount>;

// The dialog's line for one entry: "• 答题记录: 12 条", or "• 答题记录: 未知"
// when it could not be counted.
QString resetStatisticLine(const ResetCount& entry);
QStringList resetStatisticLines(const ResetStatistics& statistics);

// The online lines of a data-stats reply, in the dialog's order: "答题记录（在线）",
// "考试记录（在线）", "笔记（在线）", "收藏（在线）". A reply that does not say yes
// leaves every count unknown; a count that is missing or not a number leaves
// that one unknown. The notes line counts the user's notes (`noteCount`),
// never their comments.
ResetStatistics onlineStatisticsFrom(const Json& reply);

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
