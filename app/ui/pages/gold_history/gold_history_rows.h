#pragma once

#include <QString>
#include <QVariantMap>

#include "data/areas/gold/gold_records.h"

namespace pellbrook {

// The title of a ledger row without one of its own, by its scene.
QString goldSceneTitle(const QString& scene);
// The resource (else "对方：" and the counterparty), then "MM-dd HH:mm" (local),
// joined by " · "; "余额变化记录" when there is neither.
QString goldHistorySubtitle(const GoldHistoryItem& item);
// "+n" for a gain (also for 0), "-n" for a spending.
QString goldAmountText(qint64 delta);
// One card: title, subtitle, amount, gain (the amount's hue), balance line.
QVariantMap goldHistoryRow(const GoldHistoryItem& item);

}  // namespace pellbrook
