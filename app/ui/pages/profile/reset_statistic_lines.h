#pragma once

#include <QString>
#include <QStringList>

#include "data/areas/profile/profile_service.h"

namespace pellbrook {

// The dialog's line for one entry: "• 答题记录: 12 条", or "• 答题记录: 未知"
// when it could not be counted.
QString resetStatisticLine(const ResetCount& entry);
QStringList resetStatisticLines(const ResetStatistics& statistics);

}  // namespace pellbrook
