#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"

namespace pellbrook {

// Values the API server may override at each start; never stored on disk.
struct ServerConfig {
  QDate examDate;                           // fixed; the server never changes it
  QString examCountdown;                    // "<n>天" or "已结束" (sent as "djsDay")
  QStringList chapterTreeSubjectIds;        // chapter lists shown as a tree (sent as "useChapterV2Subjectids")
  bool showsVideoAndReviewRewards = false;  // the video tab and review rewards (sent as "showHideInfo")

  static QDate builtInExamDate() { return QDate(2026, 5, 23); }
  static QStringList builtInChapterTreeSubjectIds();
  // The built-in values, the countdown computed from `now`.
  static ServerConfig defaults(const QDateTime& now);
  static ServerConfig defaults();

  ServerConfig copyWith(std::optional<QString> examCountdown, std::optional<bool> showsVideoAndReviewRewards,
                        std::optional<QStringList> chapterTreeSubjectIds) const;
  bool operator==(const ServerConfig&) const = default;
};

// Whole days from `now` to the exam's midnight, truncated: "<n>天", or
// "已结束" when fewer than one.
QString examCountdownText(const QDate& examDate, const QDateTime& now);

// Readers of the server's loosely typed values; each keeps `current` when the
// value says nothing usable.
namespace server_config_parsers {
QString parseExamCountdown(const Json& value, const QString& current);
bool parseBool(const Json& value, bool current);
QStringList parseSubjectIds(const Json& value, const QStringList& current);
}  // namespace server_config_parsers

class InitApiService;

// Fetches the start-up data reply body (a POST with an empty JSON object).
using ServerConfigFetch = std::function<QCoro::Task<Json>()>;
// The start-up data request of `init`; the service must outlive the fetch.
ServerConfigFetch fetchInitData(std::shared_ptr<InitApiService> init);
// Through the process-wide API service; tests override it.
extern const state::Provider<ServerConfigFetch> serverConfigFetchProvider;

class ServerConfigNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts with the defaults and fetches once, from the event loop.
  explicit ServerConfigNotifier(ServerConfigFetch fetch, ServerConfig initial = ServerConfig::defaults());

  const ServerConfig& state() const { return state_; }
  // Applies a reply body; anything but an object with "success" true is ignored.
  void applyReply(const Json& body);

 signals:
  void changed();

 private:
  QCoro::Task<> load();

  ServerConfigFetch fetch_;
  ServerConfig state_;
};

// One per container, fetched when first read.
extern const state::NotifierProvider<ServerConfigNotifier> serverConfigProvider;

}  // namespace pellbrook
