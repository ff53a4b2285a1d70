#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

#include "api_server_kit/token_book.h"
#include "dev_server.h"

namespace pellbrook::devserver {

// What the auth route files and their store share to read and write the
// accounts' JSON.
namespace accounts {
std::string str(const QString& text);
QString qstr(const Json& value);
qint64 nowSeconds();
QString randomDigits(int count);
}  // namespace accounts

// The accounts, sessions, tokens and SMS codes of the routes under
// "/v1/auth/", kept in "auth.json": one per server (`DevServer::shared`), which
// also decides which access tokens every other area accepts.
class AccountStore {
 public:
  explicit AccountStore(DevServer& server);

  // The outside identity services an account can sign in with; each is off
  // until a developer switches it on in "auth.json".
  static const QStringList& externalProviders();
  bool providerEnabled(const QString& provider);
  // Provider to whether it is switched on.
  const Json& providerSwitches();

  // Registers `handler` of `area` for a route anyone may call.
  template <typename Area>
  void route(const char* method, const char* path, Area* area, ServerReply (Area::*handler)(const ServerRequest&)) {
    server_.route(QString::fromLatin1(method), QString::fromLatin1(path),
                  [area, handler](const ServerRequest& request) { return (area->*handler)(request); });
  }
  // Registers `handler` of `area` for a route that needs a signed-in caller:
  // the server's own check leaves "/v1/auth/" open.
  template <typename Area>
  void routeForCaller(const char* method, const char* path, Area* area,
                      ServerReply (Area::*handler)(const ServerRequest&, const Caller&)) {
    server_.route(QString::fromLatin1(method), QString::fromLatin1(path),
                  [this, area, handler](const ServerRequest& request) {
                    auto access = checkAccess(request);
                    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
                    return (area->*handler)(request, std::get<Caller>(access));
                  });
  }

  std::variant<Caller, ServerReply> checkAccess(const ServerRequest& request) const;

  // ---- accounts ----
  // User id to the user record, as the routes change it; `save` keeps it.
  Json& users();
  Json& user(const QString& userId) { return users()[accounts::str(userId)]; }
  void save();
  // The member account (not a guest) with the phone number.
  std::optional<QString> userIdByPhone(const QString& phone);
  // The account an outside identity is bound to.
  std::optional<QString> userIdByIdentity(const QString& provider, const QString& subject);
  // A new account with an empty profile.
  Json& newUser(bool guest);
  // The user record as the app reads it, with the gold ledger's balance.
  Json publicUser(const Json& user);
  void setPassword(Json& user, const QString& password);
  bool passwordMatches(const Json& user, const QString& password) const;

  // ---- sessions ----
  // A new session of the user with a fresh token pair: the sign-in reply.
  Json openSession(const Json& user, const QString& deviceId);
  // Spends the refresh token for a new pair of its session, or refuses it.
  ServerReply renewTokens(const QString& refreshToken);
  void endSession(const QString& sid);
  void endSessionsOf(const QString& userId, const QString& keepSid = {});
  // The session's record: status and account version.
  const Json& session(const QString& sid);

  // ---- SMS codes ----
  // A new code for the phone and scene, or nothing while the last one is
  // under a minute old.
  std::optional<QString> issueCode(const QString& phone, const QString& scene);
  // Checks and spends the code sent to the phone for the scene.
  bool takeCode(const QString& phone, const QString& scene, const QString& code);

  // ---- repeated requests ----
  // A repeated request with the same key gets the first answer again; the key
  // of another request is refused.
  std::optional<ServerReply> replayed(const QString& key, const QString& fingerprint);
  // The same record for a caller that words its own answers: none for a new
  // key, else whether the request is the first one again and its data.
  struct Replay {
    bool sameRequest = false;
    Json data;
  };
  std::optional<Replay> replay(const QString& key, const QString& fingerprint);
  void remember(const QString& key, const QString& fingerprint, const Json& data);

 private:
  Json& sessions() { return file_->data()["sessions"]; }
  Json& codes() { return file_->data()["codes"]; }
  Json& idempotency() { return file_->data()["idempotency"]; }
  Json tokenReply(const QString& sid);

  DevServer& server_;
  std::unique_ptr<StateFile> file_;
  apiserver::TokenBook tokens_;
};

}  // namespace pellbrook::devserver
