/*
 * Keeps the dev server's users, sessions, SMS codes and remembered replies in one JSON document,
 * and its tokens in a TokenBook that is copied into that document on save. Signing in opens a
 * session record and issues a token pair keyed by the session id; a later request leads from its
 * token to the session and from there to the user. The constructor hands this check to the server,
 * which accepts no token before that. Apart from renewTokens, issueCode and a failed takeCode,
 * changes stay in memory until the caller runs save.
 */
#include "account_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/async/clock.h"
#include "gold_ledger.h"
#include "utils/secure_crypto.h"

namespace pellbrook::devserver {

namespace accounts {

std::string str(const QString& text) { return text.toStdString(); }
QString qstr(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
qint64 nowSeconds() { return AppClock::get().nowMs() / 1000; }

QString randomDigits(int count) {
  const QByteArray random = SecureCryptoUtils::randomBytes(count);
  QString digits;
  // One random byte gives one digit: 42 becomes '2'. The cast matters where char is signed: byte
  // 0xFF would be -1 there and give '/', while as 255 it gives '5'.
  for (char byte : random) digits += QChar(u'0' + static_cast<unsigned char>(byte) % 10);
  return digits;
}

}  // namespace accounts

using namespace accounts;

namespace {

constexpr qint64 kAccessLifetimeSeconds = 2 * 3600;
constexpr qint64 kRefreshLifetimeSeconds = 30 * 86400;
constexpr qint64 kCodeLifetimeSeconds = 300;
constexpr qint64 kCodeResendSeconds = 60;
constexpr int kCodeAttempts = 5;
// The count is not stored beside the hash, so after a change here passwords set earlier no longer
// match.
constexpr int kHashIterations = 100000;

QString randomHex(int bytes) { return QString::fromLatin1(SecureCryptoUtils::randomBytes(bytes).toHex()); }

// PBKDF2-HMAC-SHA256 of the password under the salt, hex.
QString hashPassword(const QString& password, const QByteArray& salt) {
  const QByteArray utf8 = password.toUtf8();
  QByteArray out(32, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                        int(salt.size()), kHashIterations, EVP_sha256(), int(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    // Throwing keeps an unfilled buffer from being stored or compared as a hash.
    throw std::runtime_error("password hashing failed");
  }
  return QString::fromLatin1(out.toHex());
}

}  // namespace

AccountStore::AccountStore(DevServer& server) : server_(server), file_(server.stateFile(QStringLiteral("auth"))) {
  Json& data = file_->data();
  // Each section must be an object before anything reads it: checkAccess indexes a const document,
  // where operator[] cannot add a missing key. A section of the wrong type is replaced by an empty
  // one.
  for (const char* key : {"users", "sessions", "codes", "externalProviders", "idempotency"}) {
    if (!data.contains(key) || !data[key].is_object()) data[key] = Json::object();
  }
  // No outside identity service answers the dev server: every provider is
  // off until a developer switches it on in "auth.json".
  for (const QString& provider : externalProviders()) {
    if (!data["externalProviders"].contains(str(provider))) data["externalProviders"][str(provider)] = false;
  }
  tokens_.load(data.value("tokens", Json::object()));
  tokens_.forgetExpired(nowSeconds());
  // The lambda holds this, so the store has to live as long as the server may check requests;
  // DevServer::shared keeps it that long.
  server_.setAccessCheck([this](const ServerRequest& request) { return checkAccess(request); });
}

const QStringList& AccountStore::externalProviders() {
  static const QStringList providers = {QStringLiteral("WECHAT"), QStringLiteral("HUAWEI"), QStringLiteral("HONOR"),
                                        QStringLiteral("XIAOMI"), QStringLiteral("OPPO"),   QStringLiteral("VIVO"),
                                        QStringLiteral("APPLE")};
  return providers;
}

bool AccountStore::providerEnabled(const QString& provider) {
  // Only the JSON value true switches a provider on; 1 or "true" written by hand leaves it off.
  return providerSwitches().value(str(provider), Json(false)) == Json(true);
}

const Json& AccountStore::providerSwitches() { return file_->data()["externalProviders"]; }

// Resolves the token to a session id and that to a user id. A grant is over in the very second of
// its expiry: with expSeconds 1000, it is accepted at 999 and refused at 1000.
std::variant<Caller, ServerReply> AccountStore::checkAccess(const ServerRequest& request) const {
  const auto grant = tokens_.access(request.bearerToken());
  const auto expired = [] { return ServerReply::authError(QStringLiteral("access_expired")); };
  if (!grant || grant->expSeconds <= nowSeconds()) return expired();
  const Json& data = file_->data();
  const Json session = data["sessions"].value(str(grant->subject), Json());
  if (!session.is_object() || session.value("status", "") != "active") {
    // Outside the auth paths the app answers "access_expired" with a refresh,
    // which then learns that the session has ended.
    return request.path.startsWith(QStringLiteral("/v1/auth/"))
               ? ServerReply::authError(QStringLiteral("session_revoked"))
               : expired();
  }
  const QString userId = qstr(session["userId"]);
  const Json user = data["users"].value(str(userId), Json());
  const bool guest = user.is_object() && user.value("guest", true);
  return Caller{userId, grant->subject, guest, user.is_object() ? qstr(user.value("nickname", Json(""))) : QString()};
}

// ---- accounts ----

Json& AccountStore::users() { return file_->data()["users"]; }

void AccountStore::save() {
  // The document holds the tokens only as of the last save; without this copy, tokens issued or
  // spent since then would be wrong after a restart.
  file_->data()["tokens"] = tokens_.toJson();
  file_->save();
}

std::optional<QString> AccountStore::userIdByPhone(const QString& phone) {
  for (const auto& [id, user] : users().items()) {
    if (!user.value("guest", true) && user.value("mobile", "") == str(phone)) return QString::fromStdString(id);
  }
  return std::nullopt;
}

std::optional<QString> AccountStore::userIdByIdentity(const QString& provider, const QString& subject) {
  for (const auto& [id, user] : users().items()) {
    for (const Json& identity : user.value("identities", Json::array())) {
      // Both fields must match in the same entry, since two providers may use the same subject for
      // different people.
      if (identity.value("provider", "") == str(provider) && identity.value("subject", "") == str(subject)) {
        return QString::fromStdString(id);
      }
    }
  }
  return std::nullopt;
}

Json& AccountStore::newUser(bool guest) {
  const QString id = randomHex(8);
  Json& user = users()[str(id)];
  // The balance is the gold ledger's.
  user = Json{{"id", str(id)}, {"nickname", ""},       {"mobile", ""},       {"avatarUrl", nullptr},
              {"guest", guest}, {"passwordSalt", ""},  {"passwordHash", ""}, {"ver", 1},
              {"createdAt", nowSeconds()}};
  return user;
}

// Builds a new object from chosen fields, so the password hash and salt stay behind and the app
// learns only whether a hash exists. The record must have id and nickname; the other fields fall
// back to defaults.
Json AccountStore::publicUser(const Json& user) {
  return Json{{"id", user["id"]},
              {"nickname", user["nickname"]},
              {"mobile", user.value("mobile", "")},
              {"avatarUrl", user.value("avatarUrl", Json())},
              {"huaweiOpenId", user.value("huaweiOpenId", Json())},
              {"huaweiUnionId", user.value("huaweiUnionId", Json())},
              {"hasPassword", user.value("passwordHash", "") != ""},
              {"gold", server_.shared<GoldLedger>().balance(qstr(user.value("id", Json())))},
              {"isGuest", user.value("guest", true)}};
}

void AccountStore::setPassword(Json& user, const QString& password) {
  const QByteArray salt = SecureCryptoUtils::randomBytes(16);
  user["passwordSalt"] = str(QString::fromLatin1(salt.toHex()));
  user["passwordHash"] = str(hashPassword(password, salt));
}

bool AccountStore::passwordMatches(const Json& user, const QString& password) const {
  const QString stored = qstr(user.value("passwordHash", Json()));
  // An account without a password matches no input, not even an empty one.
  if (stored.isEmpty()) return false;
  const QByteArray salt = QByteArray::fromHex(user.value("passwordSalt", "").c_str());
  const QByteArray expected = stored.toLatin1();
  const QByteArray actual = hashPassword(password, salt).toLatin1();
  // The sizes are compared first because CRYPTO_memcmp reads the same length from both buffers;
  // its running time does not depend on where they differ.
  return expected.size() == actual.size() && CRYPTO_memcmp(expected.constData(), actual.constData(), expected.size()) == 0;
}

// ---- sessions ----

Json AccountStore::openSession(const Json& user, const QString& deviceId) {
  const QString sid = randomHex(12);
  const qint64 ver = user.value("ver", 1);
  sessions()[str(sid)] = Json{{"userId", user["id"]}, {"ver", ver}, {"status", "active"},
                                             {"deviceId", str(deviceId)}, {"createdAt", nowSeconds()}};
  return tokenReply(sid);
}

// The session must already be in the document, as looking up an unknown sid would add a null
// entry; openSession therefore stores the record first. With now at 1000, the access token expires
// at 8200 and the refresh token at 2593000.
Json AccountStore::tokenReply(const QString& sid) {
  const Json& session = this->session(sid);
  const qint64 now = nowSeconds();
  tokens_.forgetExpired(now);
  // The book is keyed by session; the claims name the user as "sub".
  const auto pair = tokens_.issue(sid, now + kAccessLifetimeSeconds, now + kRefreshLifetimeSeconds,
                                  Json{{"sub", session["userId"]}, {"sid", str(sid)}});
  return Json{{"access_token", str(pair.accessToken)},
              {"refresh_token", str(pair.refreshToken)},
              {"sid", str(sid)},
              {"ver", session["ver"]},
              {"expires_in", kAccessLifetimeSeconds}};
}

ServerReply AccountStore::renewTokens(const QString& refreshToken) {
  // The token is spent before any check, so a refused one cannot be tried again, and the saves on
  // the refusal paths keep it spent across a restart. Without a grant nothing has changed, so
  // nothing is saved.
  const auto grant = tokens_.takeRefresh(refreshToken);
  if (!grant || grant->expSeconds <= nowSeconds()) {
    if (grant) save();
    return ServerReply::authError(QStringLiteral("invalid_refresh"));
  }
  const Json session = sessions().value(str(grant->subject), Json());
  if (!session.is_object() || session.value("status", "") != "active") {
    save();
    return ServerReply::authError(QStringLiteral("session_revoked"));
  }
  const Json reply = tokenReply(grant->subject);
  save();
  return ServerReply::ok(reply);
}

// The session's tokens stay in the book until they expire, so that a late
// request is told "session_revoked" rather than "access_expired".
void AccountStore::endSession(const QString& sid) {
  // The contains test keeps operator[] from creating a session for an unknown id.
  if (sessions().contains(str(sid))) sessions()[str(sid)]["status"] = "revoked";
}

void AccountStore::endSessionsOf(const QString& userId, const QString& keepSid) {
  // Ending a session changes a field of an existing record and neither adds nor removes one, so
  // the loop's iterators stay valid.
  for (auto& [sid, session] : sessions().items()) {
    if (session.value("userId", "") == str(userId) && QString::fromStdString(sid) != keepSid) {
      endSession(QString::fromStdString(sid));
    }
  }
}

const Json& AccountStore::session(const QString& sid) { return sessions()[str(sid)]; }

// ---- SMS codes ----

std::optional<QString> AccountStore::issueCode(const QString& phone, const QString& scene) {
  const std::string key = str(phone + QLatin1Char('|') + scene);
  const qint64 now = nowSeconds();
  // With sentAt at 1000, a second request gets nothing up to 1059; from 1060 a new code replaces
  // the entry and its attempt count starts again at 0.
  if (codes().contains(key) && codes()[key].value("sentAt", qint64(0)) + kCodeResendSeconds > now) return std::nullopt;
  const QString code = randomDigits(6);
  codes()[key] = Json{{"code", str(code)}, {"sentAt", now}, {"expiresAt", now + kCodeLifetimeSeconds}, {"attempts", 0}};
  save();
  return code;
}

bool AccountStore::takeCode(const QString& phone, const QString& scene, const QString& code) {
  const std::string key = str(phone + QLatin1Char('|') + scene);
  if (!codes().contains(key)) return false;
  Json& entry = codes()[key];
  const bool fresh = entry.value("expiresAt", qint64(0)) > nowSeconds();
  // This try is counted before the comparison: the right code still passes on the fifth try, while
  // a fifth wrong one removes the entry, after which even the right code fails.
  const int attempts = entry.value("attempts", 0) + 1;
  if (fresh && attempts <= kCodeAttempts && entry.value("code", "") == str(code.trimmed())) {
    codes().erase(key);
    return true;
  }
  entry["attempts"] = attempts;
  if (!fresh || attempts >= kCodeAttempts) codes().erase(key);
  save();
  return false;
}

// ---- repeated requests ----

std::optional<AccountStore::Replay> AccountStore::replay(const QString& key, const QString& fingerprint) {
  const qint64 now = nowSeconds();
  // Each lookup first drops entries more than a day old: one stored at 1000 goes at 87401. erase
  // returns the next iterator, so the loop advances by itself only when nothing was erased.
  for (auto it = idempotency().begin(); it != idempotency().end();) {
    if (it.value().value("at", qint64(0)) + 86400 < now) {
      it = idempotency().erase(it);
    } else {
      ++it;
    }
  }
  if (!idempotency().contains(str(key))) return std::nullopt;
  const Json& entry = idempotency()[str(key)];
  return Replay{entry.value("fingerprint", "") == str(fingerprint), entry["data"]};
}

std::optional<ServerReply> AccountStore::replayed(const QString& key, const QString& fingerprint) {
  const auto earlier = replay(key, fingerprint);
  if (!earlier) return std::nullopt;
  if (!earlier->sameRequest) return ServerReply::refuse(QStringLiteral("重复的请求标识"));
  return ServerReply::ok(earlier->data);
}

void AccountStore::remember(const QString& key, const QString& fingerprint, const Json& data) {
  // Requests without a key are not recorded, so two of them are not taken for repeats of each
  // other.
  if (key.isEmpty()) return;
  idempotency()[str(key)] = Json{{"fingerprint", str(fingerprint)}, {"data", data}, {"at", nowSeconds()}};
}

}  // namespace pellbrook::devserver
