#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "api_server_kit/api_http_server.h"
#include "core/json/json.h"
#include "seed_bank.h"

namespace pellbrook::devserver {

using apiserver::ServerReply;
using apiserver::ServerRequest;

// Who sent a request, as the auth area's tokens tell.
struct Caller {
  QString userId;
  QString sessionId;
  bool guest = true;
  QString nickname;
};

// A JSON document kept in one file of the data folder. Every `save` replaces
// the file atomically; a file that does not parse is moved aside and the area
// starts empty.
class StateFile {
 public:
  StateFile(QString path, std::function<void(const QString&)> log);
  Json& data() { return data_; }
  void save() const;

 private:
  QString path_;
  Json data_ = Json::object();
  std::function<void(const QString&)> log_;
};

// The stand-in for the maker's API server: the real protocol on 127.0.0.1,
// with one set of routes and state per API area (routes/<area>_routes.cpp,
// installed by `start`).
class DevServer : public QObject {
 public:
  // How many earlier mistakes `Options::earlierMistakes` adds to a subject's book.
  static constexpr int kEarlierMistakes = 20;

  struct Options {
    quint16 port = 8787;
    // Also serves the hosted web pages (/web-unified/...) over TLS with the
    // test certificate on this port; none: no TLS listener.
    std::optional<quint16> tlsPort;
    QString dataDir;  // where each area keeps its state files
    // Receives every console line; default: standard output.
    std::function<void(const QString&)> log;
    // Subjects whose chapter catalogue the app shows as a flat list although
    // their chapters nest (the server configuration leaves them out of the tree list).
    QStringList flatChapterSubjects;
    // New feature requests go on the wall at once (pending) instead of
    // waiting under review.
    bool approveRequests = false;
    // The start-up configuration's switch for the video tab and review rewards.
    bool showHideInfo = false;
    // An account's first answer in a subject brings that subject's earlier
    // mistakes into its wrong-answer book (kEarlierMistakes questions, marked
    // a few days before), so a review of wrong answers has cards to show
    // after a short practice.
    bool earlierMistakes = false;
  };
  // The auth area's judgement of a request's access token: the caller, or the
  // reply that refuses it.
  using AccessCheck = std::function<std::variant<Caller, ServerReply>(const ServerRequest&)>;

  explicit DevServer(Options options, QObject* parent = nullptr);
  ~DevServer() override;

  // Installs every area and listens on 127.0.0.1 (`port` 0: any free port).
  bool start(QString* error = nullptr);
  quint16 port() const { return http_->port(); }
  // 0 without a TLS listener.
  quint16 tlsPort() const { return http_->tlsPort(); }
  QString baseUrl() const { return http_->baseUrl(); }
  const QString& dataDir() const { return options_.dataDir; }
  const Options& options() const { return options_; }

  // ---- for the areas ----
  // What the app sends to most routes: a small form. A route that keeps a
  // larger body (a practice record with its question order) says so.
  static constexpr qsizetype kFormBodyBytes = 16 * 1024;
  void route(const QString& method, const QString& pattern, apiserver::ApiHttpServer::Handler handler,
             qsizetype maxBodyBytes = kFormBodyBytes);
  // The next `count` requests to `path` are refused with `message`, whatever
  // their route would say (pictures of a failure, without a broken server).
  // `status`: the HTTP status of the refusal (200: a business refusal).
  void refuseNext(const QString& path, int count, const QString& message, int status = 200);
  // Every route outside "/v1/auth/" needs an access token this accepts.
  void setAccessCheck(AccessCheck check) { accessCheck_ = std::move(check); }
  std::variant<Caller, ServerReply> checkAccess(const ServerRequest& request) const;
  // The state file "<data>/<name>.json".
  std::unique_ptr<StateFile> stateFile(const QString& name) const;
  // The same file as one document for the whole server, so that an area can
  // read what another keeps (the catalogue reads the practice answers).
  StateFile& sharedStateFile(const QString& name);
  // Keeps an area's state alive as long as the server.
  template <typename T>
  T& keep(std::unique_ptr<T> state) {
    T& kept = *state;
    kept_.push_back(std::shared_ptr<T>(std::move(state)));
    return kept;
  }
  // The one T of this server, made from it on first use: state that the
  // routes of several files share (the accounts of the auth routes).
  template <typename T>
  T& shared() {
    std::shared_ptr<void>& slot = shared_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }
  // The built-in question bank, opened on first use.
  const SeedBank& seedBank();
  // One console line, prefixed "[dev-server] ".
  void log(const QString& line) const;
  // A line the developer has to read among the request lines (a verification
  // code): framed by ">>> <<<", and in reverse video on a terminal.
  void notice(const QString& line) const;

 private:
  void logRequest(const ServerRequest& request) const;

  Options options_;
  struct Refusal {
    int count = 0;
    QString message;
    int status = 200;
  };
  QHash<QString, Refusal> refusals_;
  apiserver::ApiHttpServer* http_;
  AccessCheck accessCheck_;
  std::vector<std::shared_ptr<void>> kept_;
  std::map<std::type_index, std::shared_ptr<void>> shared_;
  std::unique_ptr<SeedBank> seedBank_;
  std::map<QString, std::unique_ptr<StateFile>> sharedFiles_;
  bool installed_ = false;
};

// Calls install<Area>Routes for every routes/<area>_routes.cpp (generated).
void installAllRoutes(DevServer& server);

// The default data folder: "pellbrook-dev-server" in the user's data folder.
QString defaultDataDir();

}  // namespace pellbrook::devserver
