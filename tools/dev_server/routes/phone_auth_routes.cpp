/*
 * Handles the app's sign-in, registration and account changes. A handler reads its fields from the
 * request, returns a refusal at the first check that fails, then edits the user's record in the
 * shared AccountStore, opens or ends sessions where needed, and saves. Since the checks come
 * before the first change, a refused registration leaves no half-made account. Handlers added with
 * route() start from the request alone, while those added with routeForCaller() also receive the
 * Caller, which names the account and the session.
 */
#include "routes/phone_auth_routes.h"

#include <QRegularExpression>

#include "account_store.h"

namespace pellbrook::devserver {
namespace {

using namespace accounts;

// Registration, password reset and credential setup share this text, so the reply does not tell
// whether the code was wrong or too old.
const QString kWrongCode = QStringLiteral("验证码错误或已过期");

// Wants a 1 and ten more digits, eleven in all. Surrounding spaces fail the match, so the handlers
// trim the number before they call this.
bool validPhone(const QString& phone) {
  static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
  return pattern.match(phone).hasMatch();
}

// Returns the text of the refusal, or nothing when the length will do: 6 and 32 pass, 5 and 33 do
// not. The handlers do not trim passwords, so spaces at the ends count towards the length.
std::optional<QString> passwordProblem(const QString& password) {
  if (password.size() < 6 || password.size() > 32) return QStringLiteral("密码长度需为6到32位");
  return std::nullopt;
}

ServerReply badPhone() { return ServerReply::refuse(QStringLiteral("手机号格式不正确")); }

class PhoneAuthArea {
 public:
  explicit PhoneAuthArea(DevServer& server) : server_(server), store_(server.shared<AccountStore>()) {}

  void install() {
    store_.route("POST", "/v1/auth/guest", this, &PhoneAuthArea::guest);
    store_.route("POST", "/v1/auth/refresh", this, &PhoneAuthArea::refresh);
    store_.route("POST", "/v1/auth/login/phone", this, &PhoneAuthArea::loginPhone);
    store_.route("POST", "/v1/auth/register", this, &PhoneAuthArea::registerAccount);
    store_.route("POST", "/v1/auth/code/send", this, &PhoneAuthArea::sendCode);
    store_.route("POST", "/v1/auth/password/reset", this, &PhoneAuthArea::resetPassword);
    store_.route("POST", "/v1/auth/logout", this, &PhoneAuthArea::logout);
    store_.routeForCaller("POST", "/v1/auth/password/change", this, &PhoneAuthArea::changePassword);
    store_.routeForCaller("POST", "/v1/auth/phone/change", this, &PhoneAuthArea::changePhone);
    store_.routeForCaller("POST", "/v1/auth/credentials/setup", this, &PhoneAuthArea::setupCredentials);
    store_.routeForCaller("POST", "/v1/auth/bind-phone", this, &PhoneAuthArea::bindPhone);
    store_.routeForCaller("GET", "/v1/auth/user", this, &PhoneAuthArea::getUser);
    store_.routeForCaller("PUT", "/v1/auth/user", this, &PhoneAuthArea::updateUser);
    store_.routeForCaller("GET", "/v1/auth/status", this, &PhoneAuthArea::status);
  }

 private:
  ServerReply guest(const ServerRequest& request) {
    const QString deviceId = request.text("DeviceId").trimmed();
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    // One guest account per device, kept across restarts.
    for (auto& [id, user] : store_.users().items()) {
      // The guest flag must still be set: bindPhone() clears it but leaves deviceId, so after a
      // binding the device gets a new guest account here instead of entering the bound one without
      // a password.
      if (user.value("guest", false) && user.value("deviceId", "") == str(deviceId)) {
        const Json reply = store_.openSession(user, deviceId);
        store_.save();
        return ServerReply::ok(reply);
      }
    }
    Json& user = store_.newUser(true);
    user["deviceId"] = str(deviceId);
    user["nickname"] = "游客" + str(randomDigits(4));
    const Json reply = store_.openSession(user, deviceId);
    store_.save();
    server_.log(QStringLiteral("新游客账号 %1").arg(qstr(user["id"])));
    return ServerReply::ok(reply);
  }

  ServerReply refresh(const ServerRequest& request) { return store_.renewTokens(request.text("RefreshToken")); }

  ServerReply loginPhone(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const auto userId = store_.userIdByPhone(phone);
    // One answer for an unknown number and a wrong password.
    if (!userId || !store_.passwordMatches(store_.user(*userId), request.text("Password"))) {
      return ServerReply::refuse(QStringLiteral("手机号或密码错误"));
    }
    Json& user = store_.user(*userId);
    // A new sign-in moves the account's session version on: older sessions see
    // the mismatch in their status.
    user["ver"] = user.value("ver", 1) + 1;
    const Json reply = store_.openSession(user, request.text("DeviceId"));
    store_.save();
    return ServerReply::ok(reply);
  }

  ServerReply registerAccount(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("Password");
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    if (store_.userIdByPhone(phone)) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    // The code comes last, so a bad password or a taken number is refused before the code is
    // touched, and the account is created after the code is accepted.
    if (!store_.takeCode(phone, QStringLiteral("register"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    Json& user = store_.newUser(false);
    user["mobile"] = str(phone);
    const QString nickname = request.text("NickName").trimmed();
    // A missing or blank nickname becomes 用户 plus the number's last four digits; a long one is cut
    // to 20 characters, where updateUser() would refuse it.
    user["nickname"] = str(nickname.isEmpty() ? QStringLiteral("用户") + phone.right(4) : nickname.left(20));
    store_.setPassword(user, password);
    store_.save();
    server_.log(QStringLiteral("新账号 %1 (%2)").arg(qstr(user["id"]), phone));
    return ServerReply::ok();
  }

  ServerReply sendCode(const ServerRequest& request) {
    const QString phone = request.text("Target").trimmed();
    const QString scene = request.text("Scene").trimmed();
    if (!validPhone(phone)) return badPhone();
    // Codes are issued for a number and a scene, and the handlers pass the same words to
    // takeCode(), so the spelling must agree in both places.
    static const QStringList scenes = {QStringLiteral("register"), QStringLiteral("reset"),
                                       QStringLiteral("bind_phone")};
    if (!scenes.contains(scene)) return ServerReply::refuse(QStringLiteral("不支持的验证码场景"));
    // Registering and binding need a free number, a reset needs one in use. Refusing here spares
    // the user a code that the later request would turn down.
    const bool registered = store_.userIdByPhone(phone).has_value();
    if (scene == QLatin1String("register") && registered) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    if (scene == QLatin1String("reset") && !registered) return ServerReply::refuse(QStringLiteral("该手机号未注册"));
    if (scene == QLatin1String("bind_phone") && registered) {
      return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    }
    const auto code = store_.issueCode(phone, scene);
    if (!code) return ServerReply::refuse(QStringLiteral("验证码发送过于频繁，请稍后再试"));
    // Stands in for the SMS: the developer reads the code here.
    server_.notice(QStringLiteral("验证码 %1 %2: %3").arg(phone, scene, *code));
    return ServerReply::ok();
  }

  ServerReply resetPassword(const ServerRequest& request) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("NewPassword");
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    const auto userId = store_.userIdByPhone(phone);
    if (!userId) return ServerReply::refuse(QStringLiteral("该手机号未注册"));
    if (!store_.takeCode(phone, QStringLiteral("reset"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    store_.setPassword(store_.user(*userId), password);
    // The request comes without a session of its own, so the account's sessions are ended and the
    // user signs in again with the new password.
    store_.endSessionsOf(*userId);
    store_.save();
    return ServerReply::ok();
  }

  // Checks access itself instead of coming through routeForCaller(), so a missing or stale token
  // still gets ok and a repeated logout is no error.
  ServerReply logout(const ServerRequest& request) {
    // Ends the session the token belongs to; without one there is nothing to end.
    auto access = store_.checkAccess(request);
    if (auto* caller = std::get_if<Caller>(&access)) {
      store_.endSession(caller->sessionId);
      store_.save();
    }
    return ServerReply::ok();
  }

  ServerReply changePassword(const ServerRequest& request, const Caller& caller) {
    Json& user = store_.user(caller.userId);
    const QString password = request.text("NewPassword");
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!store_.passwordMatches(user, request.text("OldPassword"))) return ServerReply::refuse(QStringLiteral("原密码错误"));
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    store_.setPassword(user, password);
    store_.endSessionsOf(caller.userId, caller.sessionId);
    store_.save();
    return ServerReply::ok();
  }

  ServerReply changePhone(const ServerRequest& request, const Caller& caller) {
    const QString phone = request.text("NewPhone").trimmed();
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!validPhone(phone)) return badPhone();
    const auto owner = store_.userIdByPhone(phone);
    // The caller may own the number already, so sending the current one again succeeds; another
    // account's number is refused.
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    store_.user(caller.userId)["mobile"] = str(phone);
    store_.save();
    return ServerReply::ok();
  }

  ServerReply setupCredentials(const ServerRequest& request, const Caller& caller) {
    const QString phone = request.text("Phone").trimmed();
    const QString password = request.text("Password");
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (!validPhone(phone)) return badPhone();
    if (auto problem = passwordProblem(password)) return ServerReply::refuse(*problem);
    const auto owner = store_.userIdByPhone(phone);
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该手机号已被其他账号使用"));
    if (!store_.takeCode(phone, QStringLiteral("bind_phone"), request.text("Code"))) return ServerReply::refuse(kWrongCode);
    Json& user = store_.user(caller.userId);
    user["mobile"] = str(phone);
    store_.setPassword(user, password);
    store_.save();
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
    if (store_.userIdByPhone(phone)) return ServerReply::refuse(QStringLiteral("该手机号已注册"));
    Json& user = store_.user(caller.userId);
    // The account keeps its id, so what is stored under that id, such as the practice records,
    // carries over from the guest.
    user["guest"] = false;
    user["mobile"] = str(phone);
    user["nickname"] = str(QStringLiteral("用户") + phone.right(4));
    user["ver"] = user.value("ver", 1) + 1;
    store_.setPassword(user, password);
    // This session was opened for a guest, so it ends and the reply describes a new one; the
    // client has to switch to it for its next request.
    store_.endSession(caller.sessionId);
    const Json reply = store_.openSession(user, request.text("DeviceId"));
    store_.save();
    return ServerReply::ok(reply);
  }

  ServerReply getUser(const ServerRequest&, const Caller& caller) {
    return ServerReply::ok(store_.publicUser(store_.user(caller.userId)));
  }

  ServerReply updateUser(const ServerRequest& request, const Caller& caller) {
    const QString nickname = request.text("NickName").trimmed();
    if (nickname.isEmpty()) return ServerReply::refuse(QStringLiteral("昵称不能为空"));
    // Measured after trimming: 20 characters pass, 21 do not, and a name made of spaces already
    // counted as empty above.
    if (nickname.size() > 20) return ServerReply::refuse(QStringLiteral("昵称不能超过20个字符"));
    store_.user(caller.userId)["nickname"] = str(nickname);
    store_.save();
    return ServerReply::ok(store_.publicUser(store_.user(caller.userId)));
  }

  ServerReply status(const ServerRequest&, const Caller& caller) {
    const Json& session = store_.session(caller.sessionId);
    // The session's version is set against the account's current one, which a phone sign-in or
    // bindPhone() raises. Session 1 against account 2 gives ver_mismatch true, while
    // session_status comes from the session record alone.
    const qint64 ver = session.value("ver", 1);
    const qint64 current = store_.user(caller.userId).value("ver", 1);
    return ServerReply::ok(Json{{"session_status", session.value("status", "active")},
                                {"ver", ver},
                                {"ver_mismatch", ver != current}});
  }

  DevServer& server_;
  AccountStore& store_;
};

}  // namespace

void installPhoneAuthRoutes(DevServer& server) { server.keep(std::make_unique<PhoneAuthArea>(server)).install(); }

}  // namespace pellbrook::devserver
