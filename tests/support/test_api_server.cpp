/*
 * Puts the auth side of the API on top of a routed local HTTP server. A gate judges a request's
 * access token, and two built-in endpoints hand out tokens, all drawn from one token book. Both
 * endpoints and direct callers go through issueTokens, which also notes the session's user in
 * sessionUsers_; a later refresh finds only the session in the book and needs that note to name
 * the user again.
 */
#include "support/test_api_server.h"

#include <stdexcept>

#include "core/async/clock.h"

namespace pellbrook::test {

TestApiServer::TestApiServer(QObject* parent) : QObject(parent), http_(new apiserver::ApiHttpServer(this)) {
  QString error;
  // Port 0 lets the system pick a free port, so test processes can run side by side; baseUrl()
  // tells which one it became.
  if (!http_->listen(0, &error)) {
    throw std::runtime_error("TestApiServer: cannot listen on 127.0.0.1: " + error.toStdString());
  }
  http_->setGate([this](const RecordedRequest& request) { return checkAccess(request); });

  on(QStringLiteral("POST"), QStringLiteral("/v1/auth/guest"), [this](const RecordedRequest&) {
    const Tokens tokens = issueTokens();
    return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                  {"refresh_token", tokens.refreshToken.toStdString()}});
  });
  on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"), [this](const RecordedRequest& request) {
    const QString refresh = request.text("RefreshToken");
    // Checked before the book is asked, so a scripted rejection does not take the refresh token
    // out of it.
    if (refreshRejection_) return ScriptedReply::authError(*refreshRejection_);
    const auto grant = tokens_.takeRefresh(refresh);
    if (!grant) return ScriptedReply::authError(QStringLiteral("invalid_refresh"));
    const QString session = refreshSession_.value_or(grant->subject);
    // The user is looked up under the old session even when refreshSession_ names a new one:
    // session "a" of user "u" with "b" set yields sub "u", sid "b".
    const Tokens tokens = issueTokens(std::nullopt, sessionUsers_.value(grant->subject, kGuestUser), session);
    Json data = {{"access_token", tokens.accessToken.toStdString()},
                 {"refresh_token", tokens.refreshToken.toStdString()}};
    if (refreshVer_) data["ver"] = *refreshVer_;
    return ScriptedReply::ok(data);
  });
}

TestApiServer::~TestApiServer() = default;

QString TestApiServer::baseUrl() const { return http_->baseUrl(); }

void TestApiServer::on(const QString& method, const QString& path, Handler handler) {
  http_->route(method, path, std::move(handler));
}

void TestApiServer::replyJson(const QString& method, const QString& path, const Json& json, int status,
                              bool seal) {
  ScriptedReply reply = ScriptedReply::plain(json, status);
  reply.seal = seal;
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

TestApiServer::Tokens TestApiServer::issueTokens(std::optional<qint64> expSeconds, const QString& user,
                                                const QString& session) {
  // Expiry is in seconds while the clock gives milliseconds: 5,000,000 ms and a lifetime of 3600
  // make 8600.
  const qint64 exp = expSeconds.value_or(AppClock::get().nowMs() / 1000 + lifetimeSeconds_);
  sessionUsers_.insert(session, user);
  // The book is keyed by session; the claims name the user as "sub".
  return tokens_.issue(session, exp, exp + 30 * 86400,
                       Json{{"sub", user.toStdString()}, {"sid", session.toStdString()}});
}

std::optional<ScriptedReply> TestApiServer::checkAccess(const RecordedRequest& request) const {
  // The auth paths pass without a token, since a client goes there to get one.
  if (requireAuth_ && !request.path.startsWith(QStringLiteral("/v1/auth/")) &&
      !tokens_.access(request.bearerToken())) {
    return ScriptedReply::authError(QStringLiteral("access_expired"));
  }
  return std::nullopt;
}

}  // namespace pellbrook::test
