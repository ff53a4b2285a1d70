#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "data/areas/attempts/attempt_records.h"

namespace pellbrook {

// Where continuing an attempt goes: the practice route of its mode with its
// id, or, for a mode without a route, the practice screen pushed directly in
// resume mode.
struct AttemptOpening {
  bool byRoute = true;
  QString location;   // byRoute
  QVariant extra;     // byRoute
  QString page;       // otherwise: the page pushed
  QVariantMap arguments;

  bool operator==(const AttemptOpening&) const = default;
};

// The opening of `attempt`, the first rule that applies:
// "mock_exam" → the mock exam; "testpaper" with a paper id, "chapter" and
// "knowledgepoint" with an object id, "ai_practice" → their practice routes;
// anything else (a mode without a route, a rule whose id is missing) → the
// practice screen with the attempt's action ("practice" without one).
AttemptOpening openingFor(const PracticeAttempt& attempt);

}  // namespace pellbrook
