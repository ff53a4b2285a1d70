#pragma once

// The app's end of the study-journey bridge for one page. It believes only
// messages of the current page generation on a trusted address, answers the
// page's readiness, runs its requests through the injected client under the
// page's owner key and answers them by script while the answer is still
// current (same request epoch, same owner). It owns no web view: the page
// hands it a script runner, its owner resolution and its client.
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

#include "core/async/guard.h"
#include "core/json/json.h"
#include "data/areas/study_journey/journey_courses.h"
#include "data/areas/study_journey/journey_request.h"

namespace pellbrook {

inline constexpr std::chrono::milliseconds kJourneyRequestLimit{18'000};

struct JourneyHostSeams {
  // Runs a script in the page; a failure is ignored.
  std::function<QCoro::Task<>(QString script)> runScript;
  // The view's current address and whether the page is on screen.
  std::function<QString()> currentUrl;
  std::function<bool()> onScreen;
  // The owner key at once from the user held in memory ("guest" for none).
  std::function<QString()> quickOwner;
  // The full owner resolution, bounded by the page ("guest" when it fails).
  std::function<QCoro::Task<QString>()> prepareOwner;
  // The server call of a checked request (StudyJourneyApi::request), and
  // the way to cancel every call in flight.
  std::function<QCoro::Task<Json>(JourneyRequest)> request;
  std::function<void()> cancelRequests;
  // The page asked to be closed, or for the login page.
  std::function<void()> onGoBack;
  std::function<void()> onLogin;
  // The owner key or its resolved mark changed: the page redraws.
  std::function<void()> ownerChanged;
  std::chrono::milliseconds requestLimit = kJourneyRequestLimit;
};

class JourneyHost {
 public:
  JourneyHost(JourneyCourse course, JourneyHostSeams seams);
  ~JourneyHost();
  JourneyHost(const JourneyHost&) = delete;
  JourneyHost& operator=(const JourneyHost&) = delete;

  // One page message, heard by a listener attached at `generation`. Never throws.
  QCoro::Task<> receive(QString text, int generation);
  // Runs the message's script while the page is on screen at a trusted address.
  QCoro::Task<> send(QString action, Json data = Json());

  // The view (re)loads or the page goes away: older listeners and answers are dropped.
  void reload();
  // A navigation started or the address became untrusted: the bridge waits
  // for the page to be ready again, and no answer in flight is given.
  void navigationStarted();
  // The page learned another owner (a sign-in, a sign-out, back in the
  // foreground): answers for the last one are dropped and a ready page is told.
  QCoro::Task<> changeOwner(QString ownerKey);
  // A new view starts under the quick owner, not yet resolved. Returns the
  // owner generation an answer for it must still find.
  int beginOwner(QString quickKey);
  // Another resolution begins: answers of earlier ones no longer count.
  int advanceOwnerGeneration() { return ++ownerGeneration_; }
  int ownerGeneration() const { return ownerGeneration_; }

  int pageGeneration() const { return pageGeneration_; }
  int requestEpoch() const { return requestEpoch_; }
  const QString& ownerKey() const { return ownerKey_; }
  bool ownerResolved() const { return ownerResolved_; }
  bool bridgeReady() const { return bridgeReady_; }

 private:
  void makeAnswersStale();
  QCoro::Task<> ready();
  QCoro::Task<> handleRequest(Json data);
  bool answerable(int epoch, const QString& expectedOwner) const;

  JourneyCourse course_;
  JourneyHostSeams seams_;
  int pageGeneration_ = 0;
  int ownerGeneration_ = 0;
  int requestEpoch_ = 0;
  QString ownerKey_;
  bool ownerResolved_ = false;
  bool bridgeReady_ = false;
  LifetimeToken lifetime_;
};

}  // namespace pellbrook
