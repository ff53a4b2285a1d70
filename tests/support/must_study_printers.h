/*
 * Overloads of PrintTo that GoogleTest finds by argument-dependent lookup, so they have to stay in
 * the namespace of the types they print. The larger records are printed as their JSON dump, the
 * small ones by hand.
 */
#pragma once

// Readable failure messages for the must-study records in GoogleTest assertions.
#include <ostream>

#include "core/json/json.h"
#include "data/areas/must_study/must_study_card_text.h"
#include "data/areas/must_study/must_study_models.h"
#include "data/areas/must_study/must_study_rules.h"

namespace pellbrook {
inline void PrintTo(MustStudyStatus status, std::ostream* os) { *os << mustStudyStatusName(status).toStdString(); }
inline void PrintTo(const MustStudyCardState& state, std::ostream* os) { *os << state.toJson().dump(); }
inline void PrintTo(const MustStudyProgress& progress, std::ostream* os) { *os << progress.toJson().dump(); }
inline void PrintTo(const MustStudySnapshot& snapshot, std::ostream* os) { *os << snapshot.toJson().dump(); }
inline void PrintTo(const MustStudyOfflineEvent& event, std::ostream* os) { *os << event.toJson().dump(); }
// A missing label prints as "(none)", which keeps it apart from an empty one: {(none) | text}
// against { | text}.
inline void PrintTo(const MustStudyDetailSegment& segment, std::ostream* os) {
  *os << '{' << (segment.label ? segment.label->toStdString() : std::string("(none)")) << " | "
      << segment.text.toStdString() << '}';
}
// Selected keys A and C of a right answer print as {A C correct}; no selection and a wrong result
// as {wrong}.
inline void PrintTo(const MustStudyRestoredAnswer& answer, std::ostream* os) {
  *os << '{';
  for (const QString& key : answer.selectedKeys) *os << key.toStdString() << ' ';
  *os << (answer.isCorrect ? "correct" : "wrong") << '}';
}
}  // namespace pellbrook
