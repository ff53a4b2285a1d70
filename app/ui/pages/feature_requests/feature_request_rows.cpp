/*
 * Turns a request record into the flat map of values that a card of the wall shows, with the tags
 * split into chips on the way.
 */
#include "ui/pages/feature_requests/feature_request_rows.h"

namespace pellbrook {

QStringList featureRequestTagChips(const QString& tags) {
  // Needed because split() gives one empty piece for an empty text, which would show as a blank
  // chip.
  if (tags.isEmpty()) return {};
  // "a,,b" gives "a", "" and "b"; spaces around a comma stay.
  return tags.split(QLatin1Char(','));
}

QVariantMap wallRow(const FeatureRequest& request) {
  return {{QStringLiteral("id"), request.id},
          {QStringLiteral("title"), request.title},
          {QStringLiteral("description"), request.description},
          {QStringLiteral("status"), static_cast<int>(request.status)},
          {QStringLiteral("statusLabel"), featureRequestStatusLabel(request.status)},
          {QStringLiteral("isTop"), request.isTop},
          {QStringLiteral("tags"), featureRequestTagChips(request.tags)},
          {QStringLiteral("userName"), request.userName},
          {QStringLiteral("dateText"), featureRequestTimeText(request.createTime, false)},
          {QStringLiteral("voted"), request.voted()},
          {QStringLiteral("voteCount"), request.voteCount},
          {QStringLiteral("commentCount"), request.commentCount},
          {QStringLiteral("viewCount"), request.viewCount}};
}

}  // namespace pellbrook
