#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "core/state/provider.h"
#include "core/state/state_holder.h"
#include "data/areas/attempts/attempt_records.h"
#include "data/models/practice_records.h"

namespace pellbrook {

// The practice history of the current subject: the attempts (at most the 50
// the server lists), newest first, and the statistics over them.
struct PracticeHistoryState {
  PracticeHistoryStats stats;
  std::vector<PracticeAttempt> exams;
  // Why the answer totals could not be fetched (the accuracy is then unknown;
  // the attempts still show).
  std::optional<QString> statsError;
};

// Fails when the history itself cannot be fetched (the page offers a retry);
// no current subject gives the empty history.
extern const state::FutureProvider<PracticeHistoryState> practiceHistoryProvider;

// Attempts being continued, being deleted, and hidden from the list while
// their delete runs, of the signed-in user (empty again for another user).
// Each set is replaced, never changed in place.
using AttemptIdSet = state::StateHolder<QSet<QString>>;
extern const state::NotifierProvider<AttemptIdSet> practiceHistoryContinuingIdsProvider;
extern const state::NotifierProvider<AttemptIdSet> practiceHistoryDeletingIdsProvider;
extern const state::NotifierProvider<AttemptIdSet> practiceHistoryRemovedIdsProvider;

// A new set with `id` added or taken away.
void addAttemptId(AttemptIdSet& set, const QString& id);
void removeAttemptId(AttemptIdSet& set, const QString& id);

// One subject's attempts as records, in the server's order (the mock-exam
// pages refresh it). Never fails: a failure gives an empty list.
extern const state::FutureProviderFamily<std::vector<ExamRecord>, QString> examHistoryBySubjectProvider;

}  // namespace pellbrook
