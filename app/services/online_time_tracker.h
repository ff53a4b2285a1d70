#pragma once

#include <QObject>

#include "core/platform/preferences_store.h"
#include "core/state/provider.h"

namespace pellbrook {

// Counts the time the app spends in the foreground for the daily online reward
// (its log lines keep the tag "[DailyPunchTracker]").
// The app root starts it once the privacy agreement is accepted and stops it
// when the root goes away.
class OnlineTimeTracker : public QObject {
  Q_OBJECT
 public:
  explicit OnlineTimeTracker(std::shared_ptr<PreferencesStore> preferences);

  void start();
  void stop();
  bool started() const { return started_; }

 private:
  std::shared_ptr<PreferencesStore> preferences_;
  bool started_ = false;
};

extern const state::Provider<std::shared_ptr<OnlineTimeTracker>> onlineTimeTrackerProvider;

}  // namespace pellbrook
