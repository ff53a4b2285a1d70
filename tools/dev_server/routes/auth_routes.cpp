/*
 * Runs accounts and sign-in for the dev server: guests, phone accounts, SMS codes and outside
 * identities. It installs the access check for the server and its own routes, some of which
 * receive the Caller which that check produces. A token leads to a session and the session to a
 * user, so marking a session revoked shuts out its tokens while they are still in the book.
 * Handlers change the JSON in memory first, and nothing outlasts a restart until save has written
 * it together with the tokens.
 */
#include "routes/auth_routes.h"

#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "api_server_kit/token_book.h"
#include "core/async/clock.h"
#include "utils/secure_crypto.h"

namespace pellbrook::devserver {
namespace {

constexpr qint64 kAccessLifetimeSeconds = 2 * 3600;
constexpr qint64 kRefreshLifetimeSeconds = 30 * 86400;
constexpr qint64 kCodeLifetimeSeconds = 300;
// Shorter than the code's lifetime: after 60 seconds a new code may be asked for, and it replaces
// the old one even though that one had not expired.
constexpr qint64 kCodeResendSeconds = 60;
constexpr int kCodeAttempts = 5;
// Not stored beside the hashes, so changing it makes every password already kept in the file stop
// matching.
constexpr int kHashIterations = 100000;

// One text for a code that is missing, expired, used up or mistyped.
const QString kWrongCode = QStringLiteral("验证码错误或已过期");

std::string str(const QString& text) { return text.toStdString(); }
// Gives an empty string for null and for other values that are not strings, so callers need no
// type check.
QString qstr(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
qint64 nowSeconds() { return AppClock::get().nowMs() / 1000; }

// Two digits per byte: 8 bytes make an id of 16 characters.
QString randomHex(int bytes) { return QString::fromLatin1(SecureCryptoUtils::randomBytes(bytes).toHex()); }

QString randomDigits(int count) {
  const QByteArray random = SecureCryptoUtils::randomBytes(count);
  QString digits;
  // The cast matters where char is signed: byte 0xC3 is 195 and gives the digit 5, but as a signed
  // -61 it would give -1, the character before '0'.
  for (char byte : random) digits += QChar(u'0' + static_cast<unsigned char>(byte) % 10);
  return digits;
}

// PBKDF2-HMAC-SHA256 of the password under the salt, hex.
QString hashPassword(const QString& password, const QByteArray& salt) {
  const QByteArray utf8 = password.toUtf8();
  QByteArray out(32, Qt::Uninitialized);
  // OpenSSL returns 1 on success. Anything else throws, so an unfilled buffer is never stored or
  // compared as a hash.
  if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                        int(salt.size()), kHashIterations, EVP_sha256(), int(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return QString::fromLatin1(out.toHex());
}

// Accepts eleven digits starting with 1 and nothing around them, so callers trim the text first.
bool validPhone(const QString& phone) {
  static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
  return pattern.match(phone).hasMatch();
}

// Nothing means the password is acceptable. The size counts UTF-16 units, and the password is
// taken as typed, spaces included.
std::optional<QString> passwordProblem(const QString& password) {
  if (password.size() < 6 || password.size() > 32) return QStringLiteral("密码长度需为6到32位");
  return std::nullopt;
}

// Upper case, because the handlers turn the request's provider into upper case before they look it
// up here.
const QStringList kExternalProviders = {QStringLiteral("WECHAT"), QStringLiteral("HUAWEI"), QStringLiteral("HONOR"),
                                        QStringLiteral("XIAOMI"), QStringLiteral("OPPO"),   QStringLiteral("VIVO"),
                                        QStringLiteral("APPLE")};

ServerReply badPhone() { return ServerReply::refuse(QStringLiteral("手机号格式不正确")); }

// The accounts, sessions, tokens and SMS codes, kept in "auth.json".
class AuthArea {
 public:
  // Replaces missing or misshapen sections with empty objects, so the rest of the class can index
  // them without checking.
  explicit AuthArea(DevServer& server) : server_(server), file_(server.stateFile(QStringLiteral("auth"))) {
    Json& data = file_->data();
    for (const char* key : {"users", "sessions", "codes", "externalProviders", "idempotency"}) {
      if (!data.contains(key) || !data[key].is_object()) data[key] = Json::object();
    }
    // No outside identity service answers the dev server: every provider is
    // off until a developer switches it on in "auth.json".
    for (const QString& provider : kExternalProviders) {
      // Adds only providers that are missing, so one switched on in the file stays on after a
      // restart.
      if (!data["externalProviders"].contains(str(provider))) data["externalProviders"][str(provider)] = false;
    }
    tokens_.load(data.value("tokens", Json::object()));
    // Drops tokens that ran out while the server was down.
    tokens_.forgetExpired(nowSeconds());
  }

  void install() {
    // This check and the route handlers below hold a plain pointer to this object, so it has to
    // live as long as the server can call them.
    server_.setAccessCheck([this](const ServerRequest& request) { return checkAccess(request); });
    // Routes registered this way run without an access check, as their callers may not have a
    // valid token yet.
    const auto post = [this](const char* path, ServerReply (AuthArea::*handler)(const ServerRequest&)) {
      server_.route(QStringLiteral("POST"), QString::fromLatin1(path),
                    [this, handler](const ServerRequest& request) { return (this->*handler)(request); });
    };
    // Routes that need a signed-in caller.
    const auto member = [this](const char* method, const char* path,
                               ServerReply (AuthArea::*handler)(const ServerRequest&, const Caller&)) {
      server_.route(QString::fromLatin1(method), QString::fromLatin1(path),
                    [this, handler](const ServerRequest& request) {
                      // The handler runs only once the check has produced a Caller; a refusal goes
                      // straight back as the reply.
                      auto access = checkAccess(request);
                      if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
                      return (this->*handler)(request, std::get<Caller>(access));
                    });
    };
    post("/v1/auth/guest", &AuthArea::guest);
    post("/v1/auth/refresh", &AuthArea::refresh);
    post("/v1/auth/login/phone", &AuthArea::loginPhone);
    post("/v1/auth/register", &AuthArea::registerAccount);
    post("/v1/auth/code/send", &AuthArea::sendCode);
    post("/v1/auth/password/reset", &AuthArea::resetPassword);
    post("/v1/auth/logout", &AuthArea::logout);
    member("POST", "/v1/auth/password/change", &AuthArea::changePassword);
    member("POST", "/v1/auth/phone/change", &AuthArea::changePhone);
    member("POST", "/v1/auth/credentials/setup", &AuthArea::setupCredentials);
    member("POST", "/v1/auth/bind-phone", &AuthArea::bindPhone);
    member("GET", "/v1/auth/user", &AuthArea::getUser);
    member("PUT", "/v1/auth/user", &AuthArea::updateUser);
    member("GET", "/v1/auth/status", &AuthArea::status);
    member("GET", "/v1/auth/external-capabilities", &AuthArea::externalCapabilities);
    member("GET", "/v1/auth/external-identities", &AuthArea::externalIdentities);
    post("/v1/auth/external-login", &AuthArea::externalLogin);
    post("/v1/auth/wechat-login", &AuthArea::wechatLogin);
    post("/v1/auth/login/apple", &AuthArea::appleLogin);
    member("POST", "/v1/auth/external-bind", &AuthArea::externalBind);
    member("POST", "/v1/auth/huawei-profile", &AuthArea::huaweiProfile);
  }

 private:
  // These accessors give the live sections of the state, so a change made through them is written
  // by the next save.
  Json& users() { return file_->data()["users"]; }
  Json& sessions() { return file_->data()["sessions"]; }
  Json& codes() { return file_->data()["codes"]; }
  Json& externalProviders() { return file_->data()["externalProviders"]; }
  Json& idempotency() { return file_->data()["idempotency"]; }

  // The tokens live in tokens_, outside the JSON, and are copied in here. Saving the file directly
  // would write the tokens of the previous save.
  void save() {
    file_->data()["tokens"] = tokens_.toJson();
    file_->save();
  }

  // Turns a bearer token into a Caller or a refusal without changing any state. The token's own
  // expiry comes first, then the session's status, so an expired token is reported as expired even
  // if its session was revoked.
  std::variant<Caller, ServerReply> checkAccess(const ServerRequest& request) const {
    const auto grant = tokens_.access(request.bearerToken());
    const auto expired = [] { return ServerReply::authError(QStringLiteral("access_expired")); };
    if (!grant || grant->expSeconds <= nowSeconds()) return expired();
    // Indexing a constant object needs the key to exist; the constructor makes sure that both
    // sections do.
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
    // A user record without the "guest" field is treated as a guest, the more restricted kind.
    const bool guest = user.is_object() && user.value("guest", true);
    return Caller{userId, grant->subject, guest, user.is_object() ? qstr(user.value("nickname", Json(""))) : QString()};
  }

  // Scans all accounts and skips guests, so a number counts as taken only through a full account.
  // Routes that give out a number use this to keep it with one account.
  std::optional<QString> userIdByPhone(const QString& phone) {
    for (const auto& [id, user] : users().items()) {
      if (!user.value("guest", true) && user.value("mobile", "") == str(phone)) return QString::fromStdString(id);
    }
    return std::nullopt;
  }

  // Copies chosen fields only, so the salt, the hash, the device id and the bound identities never
  // go out. Whether a password exists is told by hasPassword.
  Json publicUser(const Json& user) const {
    return Json{{"id", user["id"]},
                {"nickname", user["nickname"]},
                {"mobile", user.value("mobile", "")},
                {"avatarUrl", user.value("avatarUrl", Json())},
                {"huaweiOpenId", user.value("huaweiOpenId", Json())},
                {"huaweiUnionId", user.value("huaweiUnionId", Json())},
                {"hasPassword", user.value("passwordHash", "") != ""},
                {"gold", user.value("gold", 0)},
                {"isGuest", user.value("guest", true)}};
  }

  // Stores the record at once and returns a reference to it for the caller to fill in and save.
  // The empty passwordHash means that no password can match yet.
  Json& newUser(bool guest) {
    const QString id = randomHex(8);
    Json& user = users()[str(id)];
    user = Json{{"id", str(id)}, {"nickname", ""},    {"mobile", ""},         {"avatarUrl", nullptr},
                {"gold", 0},     {"guest", guest},   {"passwordSalt", ""},   {"passwordHash", ""},
                {"ver", 1},      {"createdAt", nowSeconds()}};
    return user;
  }

  void setPassword(Json& user, const QString& password) {
    // A fresh salt each time, so setting the same password again gives a different hash. Sessions
    // are left alone; callers decide which of them to end.
    const QByteArray salt = SecureCryptoUtils::randomBytes(16);
    user["passwordSalt"] = str(QString::fromLatin1(salt.toHex()));
    user["passwordHash"] = str(hashPassword(password, salt));
  }

  bool passwordMatches(const Json& user, const QString& password) const {
    const QString stored = qstr(user.value("passwordHash", Json()));
    // An account without a password, such as one made from an outside identity, refuses every
    // password, the empty one too.
    if (stored.isEmpty()) return false;
    const QByteArray salt = QByteArray::fromHex(user.value("passwordSalt", "").c_str());
    const QByteArray expected = stored.toLatin1();
    const QByteArray actual = hashPassword(password, salt).toLatin1();
    // CRYPTO_memcmp takes the same time wherever the first difference lies. It reads one length
    // from both buffers, so the sizes have to be compared before it.
    return expected.size() == actual.size() && CRYPTO_memcmp(expected.constData(), actual.constData(), expected.size()) == 0;
  }

  // A new session of the user with a fresh token pair: the sign-in reply.
  Json openSession(const Json& user, const QString& deviceId) {
    const QString sid = randomHex(12);
    // The session copies the user's version as it is now, so a caller that raises it must do so
    // before opening the session. Otherwise the new session would itself report a mismatch.
    const qint64 ver = user.value("ver", 1);
    sessions()[str(sid)] = Json{{"userId", user["id"]}, {"ver", ver}, {"status", "active"},
                                {"deviceId", str(deviceId)}, {"createdAt", nowSeconds()}};
    return tokenReply(sid);
  }

  // Serves both sign-in and refresh: the pair is issued for an existing session, whose id and
  // version go into the reply unchanged.
  Json tokenReply(const QString& sid) {
    const Json& session = sessions()[str(sid)];
    const qint64 now = nowSeconds();
    // Clearing out expired tokens whenever new ones are issued keeps the book from growing without
    // end.
    tokens_.forgetExpired(now);
    const auto pair = tokens_.issue(sid, now + kAccessLifetimeSeconds, now + kRefreshLifetimeSeconds,
                                    Json{{"uid", session["userId"]}, {"sid", str(sid)}});
    return Json{{"access_token", str(pair.accessToken)},
                {"refresh_token", str(pair.refreshToken)},
                {"sid", str(sid)},
                {"ver", session["ver"]},
                {"expires_in", kAccessLifetimeSeconds}};
  }

  // The session's tokens stay in the book until they expire, so that a late
  // request is told "session_revoked" rather than "access_expired".
  void endSession(const QString& sid) {
    // The test comes first because indexing an unknown id would create an empty session. The
    // caller saves.
    if (sessions().contains(str(sid))) sessions()[str(sid)]["status"] = "revoked";
  }

  // With an empty keepSid no session is spared. Only a status inside each entry changes, so the
  // loop can go on while sessions are ended.
  void endSessionsOf(const QString& userId, const QString& keepSid = {}) {
    for (auto& [sid, session] : sessions().items()) {
      if (session.value("userId", "") == str(userId) && QString::fromStdString(sid) != keepSid) {
        endSession(QString::fromStdString(sid));
      }
    }
  }

  // Checks and spends the code sent to the phone for the scene.
  bool takeCode(const QString& phone, const QString& scene, const QString& code) {
    // The scene is part of the key, so a code sent for "register" cannot be used for "reset".
    const std::string key = str(phone + QLatin1Char('|') + scene);
    if (!codes().contains(key)) return false;
    Json& entry = codes()[key];
    const bool fresh = entry.value("expiresAt", qint64(0)) > nowSeconds();
    // Counts the present try as well. After four wrong tries the fifth still succeeds with the
    // right code, while a fifth wrong one removes the code.
    const int attempts = entry.value("attempts", 0) + 1;
    if (fresh && attempts <= kCodeAttempts && entry.value("code", "") == str(code.trimmed())) {
      // Nothing is saved on success: the callers save once they have made the change the code was
      // for, so both reach the file together.
      codes().erase(key);
      return true;
    }
    entry["attempts"] = attempts;
    // Removing the entry leaves the reference above dangling, so the count has to be stored before
    // this and entry not used after it.
    if (!fresh || attempts >= kCodeAttempts) codes().erase(key);
    save();
    return false;
  }

  // ---- routes ----

  ServerReply guest(const ServerRequest& request) {
    const QString deviceId = request.text("DeviceId").trimmed();
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    // One guest account per device, kept across restarts.
    for (auto& [id, user] : users().items()) {
      // Once bindPhone has turned the guest into a full account, it no longer matches here, and
      // the next guest sign-in on that device makes a new one.
      if (user.value("guest", false) && user.value("deviceId", "") == str(deviceId)) {
        const Json reply = openSession(user, deviceId);
        save();
        return ServerReply::ok(reply);
      }
    }
    Json& user = newUser(true);
    user["deviceId"] = str(deviceId);
    user["nickname"] = "游客" + str(randomDigits(4));
    // The session and its tokens have to be made before the save, or a restart would forget a
    // sign-in the app was already told of.
    const Json reply = openSession(user, deviceId);
    save();
    server_.log(QStringLiteral("新游客账号 %1").arg(qstr(user["id"])));
    return ServerReply::ok(reply);
  }

  ServerReply refresh(const ServerRequest& request) {
    // Once a grant has been taken, each way out below saves, refusals included, so the stored
    // tokens keep step with the book in memory.
    const auto grant = tokens_.takeRefresh(request.text("RefreshToken"));
    if (!grant || grant->expSeconds <= nowSeconds()) {
      if (grant) save();
      return ServerReply::authError(QStringLiteral("invalid_refresh"));
    }
    const Json session = sessions().value(str(grant->subject), Json());
    if (!session.is_object() || session.value("status", "") != "active") {
      save();
      return ServerReply::authError(QStringLiteral("session_revoked"));
    }
    // The session keeps its id and version, so refreshing does not clear a version mismatch; only
    // a new sign-in does.
    const Json reply = tokenReply(grant->subject);
    save();
    return ServerReply::ok(reply);
  }

  ServerReply loginPhone(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const auto userId = userIdByPhone(phone);
    // One answer for an unknown number and a wrong password.
    if (!userId || !passwordMatches(users()[str(*userId)], request.text("Password"))) {
      return ServerReply::refuse(QStringLiteral("手机号或密码错误"));
    }
    Json& user = users()[str(*userId)];
    // A new sign-in moves the account's session version on: older sessions see
    // the mismatch in their status.
    user["ver"] = user.value("ver", 1) + 1;
    // Opened after the version was raised, so this session carries the new number. Older sessions
    // remain active and can go on making requests.
    const Json reply = openSession(user, request.text("DeviceId"));
    save();
    return ServerReply::ok(reply);
  }

  ServerReply registerAccount(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("Password");
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    if (userIdByPhone(phone)) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    // Comes last because a correct code is spent by the check. A bad password or a number already
    // registered is refused earlier and leaves the code usable.
    if (!takeCode(phone, QStringLiteral("register"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    Json& user = newUser(false);
    user["mobile"] = str(phone);
    const QString nickname = request.text("NickName").trimmed();
    // Without a nickname the account is named after the last four digits of its number; a given
    // one is cut to 20 characters, not refused.
    user["nickname"] = str(nickname.isEmpty() ? QStringLiteral("用户") + phone.right(4) : nickname.left(20));
    setPassword(user, password);
    save();
    server_.log(QStringLiteral("新账号 %1 (%2)").arg(qstr(user["id"]), phone));
    // Opens no session and returns no tokens, so the app has to sign in with the new password
    // afterwards.
    return ServerReply::ok();
  }

  ServerReply sendCode(const ServerRequest& request) {
    const QString phone = request.text("Target").trimmed();
    const QString scene = request.text("Scene").trimmed();
    if (!validPhone(phone)) return badPhone();
    static const QStringList scenes = {QStringLiteral("register"), QStringLiteral("reset"),
                                       QStringLiteral("bind_phone")};
    if (!scenes.contains(scene)) return ServerReply::refuse(QStringLiteral("不支持的验证码场景"));
    // Whether the number must be free or taken depends on the scene: "reset" needs an existing
    // account, the other two need a number without one.
    const bool registered = userIdByPhone(phone).has_value();
    if (scene == QLatin1String("register") && registered) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    if (scene == QLatin1String("reset") && !registered) return ServerReply::refuse(QStringLiteral("该手机号未注册"));
    if (scene == QLatin1String("bind_phone") && registered) {
      return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    }
    const std::string key = str(phone + QLatin1Char('|') + scene);
    const qint64 now = nowSeconds();
    // A code sent at second 100 blocks another until second 159; at 160 the sum is no longer
    // greater than now and a new one is made.
    if (codes().contains(key) && codes()[key].value("sentAt", qint64(0)) + kCodeResendSeconds > now) {
      return ServerReply::refuse(QStringLiteral("验证码发送过于频繁，请稍后再试"));
    }
    const QString code = randomDigits(6);
    // Replaces the earlier entry whole, so the old code stops working and the count of tries
    // starts again at 0.
    codes()[key] = Json{{"code", str(code)}, {"sentAt", now}, {"expiresAt", now + kCodeLifetimeSeconds}, {"attempts", 0}};
    save();
    // Stands in for the SMS: the developer reads the code here.
    server_.notice(QStringLiteral("验证码 %1 %2: %3").arg(phone, scene, code));
    return ServerReply::ok();
  }

  ServerReply resetPassword(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("NewPassword");
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    const auto userId = userIdByPhone(phone);
    if (!userId) return ServerReply::refuse(QStringLiteral("该手机号未注册"));
    // Checked once the account is known to exist and the new password is acceptable, so those
    // refusals do not use up the code.
    if (!takeCode(phone, QStringLiteral("reset"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    setPassword(users()[str(*userId)], password);
    // Ends all of the account's sessions, with none spared, so each device has to sign in with the
    // new password.
    endSessionsOf(*userId);
    save();
    return ServerReply::ok();
  }

  ServerReply logout(const ServerRequest& request) {
    // Ends the session the token belongs to; without one there is nothing to end.
    auto access = checkAccess(request);
    // A missing or invalid token makes the check return a refusal, which is ignored here: signing
    // out succeeds either way and can be repeated.
    if (auto* caller = std::get_if<Caller>(&access)) {
      endSession(caller->sessionId);
      save();
    }
    return ServerReply::ok();
  }

  ServerReply changePassword(const ServerRequest& request, const Caller& caller) {
    Json& user = users()[str(caller.userId)];
    const QString password = request.text("NewPassword");
    // A guest has no password to change, so it is turned away before the old one is compared.
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!passwordMatches(user, request.text("OldPassword"))) return ServerReply::refuse(QStringLiteral("原密码错误"));
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    setPassword(user, password);
    // Signs out the account's other devices but keeps the session that made the change.
    endSessionsOf(caller.userId, caller.sessionId);
    save();
    return ServerReply::ok();
  }

  ServerReply changePhone(const ServerRequest& request, const Caller& caller) {
    const QString phone = request.text("NewPhone").trimmed();
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!validPhone(phone)) return badPhone();
    const auto owner = userIdByPhone(phone);
    // The account's own number passes, so sending it again is no error.
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    users()[str(caller.userId)]["mobile"] = str(phone);
    save();
    return ServerReply::ok();
  }

  ServerReply setupCredentials(const ServerRequest& request, const Caller& caller) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("Password");
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    const auto owner = userIdByPhone(phone);
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    // The last check before the change, so an earlier refusal leaves the code unspent. The scene
    // is "bind_phone", the one sendCode offers for numbers without an account.
    if (!takeCode(phone, QStringLiteral("bind_phone"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    Json& user = users()[str(caller.userId)];
    user["mobile"] = str(phone);
    setPassword(user, password);
    save();
    return ServerReply::ok();
  }

  // Turns the guest account of this session into an account with the phone
  // number and password, in a new session.
  ServerReply bindPhone(const ServerRequest& request, const Caller& caller) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("Password");
    if (!caller.guest) return ServerReply::refuse(QStringLiteral("当前账号已绑定手机号"));
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    // The caller's own record cannot be the one found, since guests are skipped in the search.
    if (userIdByPhone(phone)) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    Json& user = users()[str(caller.userId)];
    // The record is changed in place and keeps its id, so data stored under that id stays with the
    // account.
    user["guest"] = false;
    user["mobile"] = str(phone);
    user["nickname"] = str(QStringLiteral("用户") + phone.right(4));
    user["ver"] = user.value("ver", 1) + 1;
    setPassword(user, password);
    // The old tokens stop working here, so the app has to go on with the pair in this reply. The
    // version was raised above, before the new session copies it.
    endSession(caller.sessionId);
    const Json reply = openSession(user, request.text("DeviceId"));
    save();
    return ServerReply::ok(reply);
  }

  ServerReply getUser(const ServerRequest&, const Caller& caller) {
    return ServerReply::ok(publicUser(users()[str(caller.userId)]));
  }

  ServerReply updateUser(const ServerRequest& request, const Caller& caller) {
    const QString nickname = request.text("NickName").trimmed();
    if (nickname.isEmpty()) return ServerReply::refuse(QStringLiteral("昵称不能为空"));
    // A nickname that is too long is refused here, whereas registering and the Huawei profile cut
    // it to 20 characters. The size counts UTF-16 units.
    if (nickname.size() > 20) return ServerReply::refuse(QStringLiteral("昵称不能超过20个字符"));
    users()[str(caller.userId)]["nickname"] = str(nickname);
    save();
    return ServerReply::ok(publicUser(users()[str(caller.userId)]));
  }

  // Compares the version the session was opened with to the account's present one. A session
  // opened at 3 reports ver 3 and a mismatch once another sign-in has moved the account to 4.
  ServerReply status(const ServerRequest&, const Caller& caller) {
    const Json& session = sessions()[str(caller.sessionId)];
    const qint64 ver = session.value("ver", 1);
    const qint64 current = users()[str(caller.userId)].value("ver", 1);
    return ServerReply::ok(Json{{"session_status", session.value("status", "active")},
                                {"ver", ver},
                                {"ver_mismatch", ver != current}});
  }

  // ---- outside identity services ----
  // The identity services cannot be reached from here: the authorisation code
  // (Apple: the user identifier) stands for the account at the service.

  bool providerEnabled(const QString& provider) {
    // Only a JSON true switches a provider on; 1 or "true" in the file leaves it off, and so does
    // a missing entry.
    return externalProviders().value(str(provider), Json(false)) == Json(true);
  }

  // Both provider and subject have to match, as two services may use the same subject text. An
  // account without identities is passed over.
  std::optional<QString> userIdByIdentity(const QString& provider, const QString& subject) {
    for (const auto& [id, user] : users().items()) {
      for (const Json& identity : user.value("identities", Json::array())) {
        if (identity.value("provider", "") == str(provider) && identity.value("subject", "") == str(subject)) {
          return QString::fromStdString(id);
        }
      }
    }
    return std::nullopt;
  }

  // A repeated request with the same key gets the first answer again; the key
  // of another request is refused.
  std::optional<ServerReply> replayed(const QString& key, const QString& fingerprint) {
    const qint64 now = nowSeconds();
    for (auto it = idempotency().begin(); it != idempotency().end();) {
      // Answers are kept for a day, and old ones are cleared on each lookup. Erasing returns the
      // next position, so the loop advances by itself only when nothing was erased.
      if (it.value().value("at", qint64(0)) + 86400 < now) {
        it = idempotency().erase(it);
      } else {
        ++it;
      }
    }
    if (!idempotency().contains(str(key))) return std::nullopt;
    const Json& entry = idempotency()[str(key)];
    // The fingerprint sums up what was asked, so a key used again for something else is refused
    // and does not get an unrelated answer.
    if (entry.value("fingerprint", "") != str(fingerprint)) {
      return ServerReply::refuse(QStringLiteral("重复的请求标识"));
    }
    // For a sign-in this is the stored reply with its first tokens, so a retry opens no second
    // session.
    return ServerReply::ok(entry["data"]);
  }

  void remember(const QString& key, const QString& fingerprint, const Json& data) {
    // Callers use this only after success, so a refused request can be tried again with the same
    // key. They also do the saving.
    if (key.isEmpty()) return;
    idempotency()[str(key)] = Json{{"fingerprint", str(fingerprint)}, {"data", data}, {"at", nowSeconds()}};
  }

  // Signs in the account of the identity, making one on its first sign-in.
  Json signInWithIdentity(const QString& provider, const QString& subject, const QString& deviceId) {
    Json* user = nullptr;
    if (const auto id = userIdByIdentity(provider, subject)) {
      user = &users()[str(*id)];
    } else {
      // The new account is no guest, yet it has neither number nor password; setupCredentials can
      // add both later.
      user = &newUser(false);
      (*user)["nickname"] = str(QStringLiteral("用户") + randomDigits(4));
      (*user)["identities"] = Json::array({Json{{"provider", str(provider)}, {"subject", str(subject)},
                                                {"boundAt", nowSeconds()}}});
      server_.log(QStringLiteral("新账号 %1 (%2)").arg(qstr((*user)["id"]), provider));
    }
    (*user)["ver"] = user->value("ver", 1) + 1;
    return openSession(*user, deviceId);
  }

  ServerReply externalLogin(const ServerRequest& request) {
    const QString key = request.text("IdempotencyKey").trimmed();
    const QString provider = request.text("Provider").trimmed().toUpper();
    const QString code = request.text("AuthorizationCode").trimmed();
    const QString deviceId = request.text("DeviceId").trimmed();
    if (key.isEmpty()) return ServerReply::refuse(QStringLiteral("缺少请求标识"));
    const QString fingerprint = QStringLiteral("login|") + provider + QLatin1Char('|') + code;
    // Comes before the provider checks, so a repeat of a successful sign-in is still answered
    // after the provider has been switched off.
    if (auto replay = replayed(key, fingerprint)) return *replay;
    if (!kExternalProviders.contains(provider)) return ServerReply::refuse(QStringLiteral("不支持的账号类型"));
    if (!providerEnabled(provider)) return ServerReply::refuse(QStringLiteral("该登录方式暂未开放"));
    if (code.isEmpty()) return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    const Json reply = signInWithIdentity(provider, code, deviceId);
    // Has to come before the save, so that a retry after a restart finds the stored answer too.
    remember(key, fingerprint, reply);
    save();
    return ServerReply::ok(reply);
  }

  // Takes no idempotency key, so a repeated request opens another session and raises the account's
  // version again.
  ServerReply wechatLogin(const ServerRequest& request) {
    const QString code = request.text("Code").trimmed();
    const QString deviceId = request.text("DeviceId").trimmed();
    if (!providerEnabled(QStringLiteral("WECHAT"))) return ServerReply::refuse(QStringLiteral("该登录方式暂未开放"));
    if (code.isEmpty() || request.text("AppId").trimmed().isEmpty()) {
      return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    }
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    const Json reply = signInWithIdentity(QStringLiteral("WECHAT"), code, deviceId);
    save();
    return ServerReply::ok(reply);
  }

  ServerReply appleLogin(const ServerRequest& request) {
    const QString subject = request.text("UserIdentifier").trimmed();
    const QString deviceId = request.text("DeviceId").trimmed();
    if (!providerEnabled(QStringLiteral("APPLE"))) return ServerReply::refuse(QStringLiteral("该登录方式暂未开放"));
    if (subject.isEmpty() || request.text("IdentityToken").trimmed().isEmpty()) {
      return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    }
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    // The user identifier is the subject here, as it is in externalBind when one is sent, so an
    // identity bound there is found by this sign-in.
    const Json reply = signInWithIdentity(QStringLiteral("APPLE"), subject, deviceId);
    save();
    return ServerReply::ok(reply);
  }

  ServerReply externalBind(const ServerRequest& request, const Caller& caller) {
    const QString key = request.text("IdempotencyKey").trimmed();
    const QString provider = request.text("Provider").trimmed().toUpper();
    const QString code = request.text("AuthorizationCode").trimmed();
    // Apple names the account by its user identifier.
    const QString subject =
        provider == QLatin1String("APPLE") && !request.text("UserIdentifier").trimmed().isEmpty()
            ? request.text("UserIdentifier").trimmed()
            : code;
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (key.isEmpty()) return ServerReply::refuse(QStringLiteral("缺少请求标识"));
    // Holds the action and the user as well, so a key already used for a sign-in or by another
    // account is refused.
    const QString fingerprint = QStringLiteral("bind|") + caller.userId + QLatin1Char('|') + provider +
                                QLatin1Char('|') + subject;
    if (auto replay = replayed(key, fingerprint)) return *replay;
    if (!kExternalProviders.contains(provider)) return ServerReply::refuse(QStringLiteral("不支持的账号类型"));
    if (!providerEnabled(provider)) return ServerReply::refuse(QStringLiteral("该绑定方式暂未开放"));
    if (code.isEmpty()) return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    const auto owner = userIdByIdentity(provider, subject);
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该账号已绑定其他用户"));
    Json& user = users()[str(caller.userId)];
    // Records made by newUser start without this list, so it is created on the first binding.
    if (!user.contains("identities") || !user["identities"].is_array()) user["identities"] = Json::array();
    // If the caller already owns the identity, nothing is added and the request still succeeds.
    // Otherwise an account may hold one identity per provider, and a second one is refused.
    if (!owner) {
      for (const Json& identity : user["identities"]) {
        if (identity.value("provider", "") == str(provider)) {
          return ServerReply::refuse(QStringLiteral("当前账号已绑定该类型的其他账号"));
        }
      }
      user["identities"].push_back(
          Json{{"provider", str(provider)}, {"subject", str(subject)}, {"boundAt", nowSeconds()}});
    }
    // The success reply carries no data, so null is kept and a replay needs only the matching
    // fingerprint.
    remember(key, fingerprint, nullptr);
    save();
    return ServerReply::ok();
  }

  ServerReply huaweiProfile(const ServerRequest& request, const Caller& caller) {
    const QString openId = request.text("OpenId").trimmed();
    const QString unionId = request.text("UnionId").trimmed();
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (request.text("AuthorizationCode").trimmed().isEmpty() || openId.isEmpty() || unionId.isEmpty()) {
      return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    }
    // The union id is the subject that identifies the account; the open id is only stored on the
    // user.
    const auto owner = userIdByIdentity(QStringLiteral("HUAWEI"), unionId);
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该账号已绑定其他用户"));
    Json& user = users()[str(caller.userId)];
    const QString nickname = request.text("NickName").trimmed();
    // An empty nickname or avatar leaves the present one as it is, so the app may send only what
    // it has.
    if (!nickname.isEmpty()) user["nickname"] = str(nickname.left(20));
    const QString avatar = request.text("AvatarUrl").trimmed();
    if (!avatar.isEmpty()) user["avatarUrl"] = str(avatar);
    user["huaweiOpenId"] = str(openId);
    user["huaweiUnionId"] = str(unionId);
    // If the identity is already on this account, only the profile fields change, so repeated
    // calls add no duplicates.
    if (!owner) {
      if (!user.contains("identities") || !user["identities"].is_array()) user["identities"] = Json::array();
      user["identities"].push_back(Json{{"provider", "HUAWEI"}, {"subject", str(unionId)}, {"boundAt", nowSeconds()}});
    }
    save();
    return ServerReply::ok(publicUser(user));
  }

  ServerReply externalCapabilities(const ServerRequest&, const Caller&) {
    return ServerReply::ok(Json{{"providers", externalProviders()}});
  }

  ServerReply externalIdentities(const ServerRequest&, const Caller& caller) {
    Json list = Json::array();
    for (const Json& identity : users()[str(caller.userId)].value("identities", Json::array())) {
      // Gives the provider and the time of binding but leaves out the subject. An account without
      // identities gets an empty list.
      list.push_back(Json{{"provider", identity.value("provider", "")}, {"boundAt", identity.value("boundAt", 0)}});
    }
    return ServerReply::ok(list);
  }

  DevServer& server_;
  std::unique_ptr<StateFile> file_;
  // The working copy of the tokens; the "tokens" part of the file is read once at construction and
  // afterwards only written by save.
  apiserver::TokenBook tokens_;
};

}  // namespace

void installAuthRoutes(DevServer& server) {
  // The server takes ownership of the area before the routes are installed, so the pointers they
  // hold stay valid after this function returns.
  server.keep(std::make_unique<AuthArea>(server)).install();
}

}  // namespace pellbrook::devserver
