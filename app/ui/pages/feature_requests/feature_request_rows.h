#pragma once

#include <QStringList>
#include <QVariantMap>

#include "data/areas/feature_requests/feature_request_records.h"

namespace pellbrook {

// A request's tags as chips: split at every comma, each piece as it is
// (an empty piece is an empty chip); none for the empty text.
QStringList featureRequestTagChips(const QString& tags);

// A card of the wall: id, title, description, status, statusLabel, isTop,
// tags, userName, dateText ("yyyy-MM-dd"), voted, voteCount, commentCount,
// viewCount.
QVariantMap wallRow(const FeatureRequest& request);

}  // namespace pellbrook
