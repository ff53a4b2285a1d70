#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"

namespace pellbrook {

// Flat event parameters in the order they were given. Setting a key again
// replaces its value where it stands, so later entries win over earlier ones.
class AnalyticsParams {
 public:
  using Entry = std::pair<QString, QVariant>;

  AnalyticsParams() = default;
  AnalyticsParams(std::initializer_list<Entry> entries);

  void set(const QString& key, QVariant value);
  // Every entry of `later` set in its order.
  AnalyticsParams& operator+=(const AnalyticsParams& later);
  friend AnalyticsParams operator+(AnalyticsParams earlier, const AnalyticsParams& later) {
    earlier += later;
    return earlier;
  }

  // nullptr when the key is not set.
  const QVariant* find(const QString& key) const;
  const std::vector<Entry>& entries() const { return entries_; }
  bool isEmpty() const { return entries_.empty(); }
  bool operator==(const AnalyticsParams& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
};

// The outside usage-statistics service: the only three calls the facade makes.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual QCoro::Task<> logEvent(QString name, AnalyticsParams params) = 0;
  virtual QCoro::Task<> profileSignIn(QString userId) = 0;
  virtual QCoro::Task<> profileSignOff() = 0;
};

// The app's one facade for usage statistics. The desktop build switches it off
// at its first initialisation, so no event or profile call ever leaves the app;
// its own bookkeeping (the bottom-tab session) and the building of each event's
// parameters still run. No operation ever fails towards its caller.
class AnalyticsService {
 public:
  static AnalyticsService& instance();

  // Sets `disabled` once (this build collects nothing).
  QCoro::Task<> initialize();
  bool initialized() const { return initialized_; }
  bool disabled() const { return disabled_; }

  QCoro::Task<> trackEvent(QString name, AnalyticsParams params);
  // Nothing at all for a blank user id; `provider` is not passed on.
  QCoro::Task<> signIn(QString userId, QString provider);
  QCoro::Task<> signOff();

  QCoro::Task<> trackHomePageView(AnalyticsParams context);
  QCoro::Task<> trackAuthAction(QString action, QString result, AnalyticsParams extraData = {});
  QCoro::Task<> trackHomeActionClick(QString actionKey, QString actionTitle, AnalyticsParams context);

  // The main shell's tabs, looked up by their title; other titles are ignored.
  QCoro::Task<> trackBottomTabPress(QString tabTitle, AnalyticsParams context);
  QCoro::Task<> trackBottomTabFocus(QString tabTitle, AnalyticsParams context);
  QCoro::Task<> trackBottomTabBlur(QString tabTitle);
  QCoro::Task<> trackBottomTabUnmount();
  // The key of the tab whose session runs, if any.
  std::optional<QString> currentTabKey() const;

  // user_id (when a non-empty id is given), subject_id and subject_name.
  static AnalyticsParams buildCommonContext(const std::optional<Subject>& subject, const QString& userId);
  // Nulls dropped; numbers and texts kept; booleans as "true"/"false";
  // date-times as ISO-8601 text; anything else as its text form.
  static AnalyticsParams sanitizeParams(const AnalyticsParams& params);
  // The tab table: "练题" → "practice", ...; none for other titles.
  static std::optional<QString> bottomTabKey(const QString& tabTitle);

  // Tests: a fresh facade sending to `sink`; `collect` switches collection on
  // so that what would be sent can be checked.
  void resetForTesting(std::shared_ptr<AnalyticsSink> sink = nullptr, bool collect = false);

 private:
  struct BottomTabSession {
    QString tabKey;
    QString tabTitle;
    QDateTime startedAt;
    AnalyticsParams params;
  };

  AnalyticsService() = default;
  // Clears the session and returns its "bottom_tab_stay" parameters, if any.
  std::optional<AnalyticsParams> endBottomTabSession(const QString& reason);
  QCoro::Task<> flushBottomTabSession(QString reason);

  bool collect_ = false;  // the desktop build never collects
  bool initialized_ = false;
  bool disabled_ = false;
  std::shared_ptr<AnalyticsSink> sink_;
  std::optional<BottomTabSession> bottomTabSession_;
};

}  // namespace pellbrook
