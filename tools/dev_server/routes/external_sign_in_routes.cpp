/*
 * Signs users in through accounts at outside services and binds such accounts to users already
 * signed in. An identity is a provider name plus a subject, kept in the user's "identities" list:
 * a sign-in looks the pair up and opens a session for its owner, while a bind appends it to the
 * caller's own list. The general login and bind routes also carry a request key, under which a
 * successful answer is remembered for repeats. Handlers change user records of the shared store in
 * place, so a save has to follow the last change.
 */
#include "routes/external_sign_in_routes.h"

#include "account_store.h"

namespace pellbrook::devserver {
namespace {

using namespace accounts;

// The identity services cannot be reached from here: the authorisation code
// (Apple: the user identifier) stands for the account at the service.
class ExternalSignInArea {
 public:
  explicit ExternalSignInArea(DevServer& server) : server_(server), store_(server.shared<AccountStore>()) {}

  // The three sign-in handlers take the request alone, since they are what establishes the
  // account; the others act for someone and also receive the Caller.
  void install() {
    store_.routeForCaller("GET", "/v1/auth/external-capabilities", this, &ExternalSignInArea::externalCapabilities);
    store_.routeForCaller("GET", "/v1/auth/external-identities", this, &ExternalSignInArea::externalIdentities);
    store_.route("POST", "/v1/auth/external-login", this, &ExternalSignInArea::externalLogin);
    store_.route("POST", "/v1/auth/wechat-login", this, &ExternalSignInArea::wechatLogin);
    store_.route("POST", "/v1/auth/login/apple", this, &ExternalSignInArea::appleLogin);
    store_.routeForCaller("POST", "/v1/auth/external-bind", this, &ExternalSignInArea::externalBind);
    store_.routeForCaller("POST", "/v1/auth/huawei-profile", this, &ExternalSignInArea::huaweiProfile);
  }

 private:
  // Signs in the account of the identity, making one on its first sign-in.
  Json signInWithIdentity(const QString& provider, const QString& subject, const QString& deviceId) {
    // A pointer, because either branch yields a record inside the store that is then changed in
    // place. Nothing is saved here; the calling handlers do that after this returns.
    Json* user = nullptr;
    if (const auto id = store_.userIdByIdentity(provider, subject)) {
      user = &store_.user(*id);
    } else {
      user = &store_.newUser(false);
      (*user)["nickname"] = str(QStringLiteral("用户") + randomDigits(4));
      (*user)["identities"] = Json::array({Json{{"provider", str(provider)}, {"subject", str(subject)},
                                                {"boundAt", nowSeconds()}}});
      server_.log(QStringLiteral("新账号 %1 (%2)").arg(qstr((*user)["id"]), provider));
    }
    (*user)["ver"] = user->value("ver", 1) + 1;
    // The version is raised before this call, so the session is opened on the new number; a record
    // without "ver" counts as 1 and becomes 2.
    return store_.openSession(*user, deviceId);
  }

  ServerReply externalLogin(const ServerRequest& request) {
    const QString key = request.text("IdempotencyKey").trimmed();
    // Upper case is the spelling the one-provider routes use too, so " wechat " here and the
    // WeChat route lead to the same stored identity.
    const QString provider = request.text("Provider").trimmed().toUpper();
    const QString code = request.text("AuthorizationCode").trimmed();
    const QString deviceId = request.text("DeviceId").trimmed();
    if (key.isEmpty()) return ServerReply::refuse(QStringLiteral("缺少请求标识"));
    const QString fingerprint = QStringLiteral("login|") + provider + QLatin1Char('|') + code;
    // Looked up before the provider checks, so a repeat can get its first answer even if the
    // provider was switched off in between. Provider "wechat" with code "abc" has the fingerprint
    // "login|WECHAT|abc".
    if (auto replay = store_.replayed(key, fingerprint)) return *replay;
    if (!AccountStore::externalProviders().contains(provider)) return ServerReply::refuse(QStringLiteral("不支持的账号类型"));
    if (!store_.providerEnabled(provider)) return ServerReply::refuse(QStringLiteral("该登录方式暂未开放"));
    if (code.isEmpty()) return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    const Json reply = signInWithIdentity(provider, code, deviceId);
    // Reached on success alone: refusals return earlier and are not remembered, so a client can
    // complete its request and send it again under the same key.
    store_.remember(key, fingerprint, reply);
    store_.save();
    return ServerReply::ok(reply);
  }

  ServerReply wechatLogin(const ServerRequest& request) {
    const QString code = request.text("Code").trimmed();
    // Both fields must be non-blank to count as complete, but the code alone becomes the subject.
    return signInWithProvider(QStringLiteral("WECHAT"), code,
                              !code.isEmpty() && !request.text("AppId").trimmed().isEmpty(), request);
  }

  ServerReply appleLogin(const ServerRequest& request) {
    const QString subject = request.text("UserIdentifier").trimmed();
    // The user identifier is the subject, as it is in externalBind when the client sends it, so an
    // Apple account bound there is found here.
    return signInWithProvider(QStringLiteral("APPLE"), subject,
                              !subject.isEmpty() && !request.text("IdentityToken").trimmed().isEmpty(), request);
  }

  // The sign-in routes of one provider each: `complete` tells whether the
  // request carries all the provider's authorisation.
  ServerReply signInWithProvider(const QString& provider, const QString& subject, bool complete,
                                 const ServerRequest& request) {
    const QString deviceId = request.text("DeviceId").trimmed();
    // The switch is tested first, so a disabled provider gives one refusal whatever the request
    // holds. No request key is read on this path: a repeat runs the sign-in again.
    if (!store_.providerEnabled(provider)) return ServerReply::refuse(QStringLiteral("该登录方式暂未开放"));
    if (!complete) return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    if (deviceId.isEmpty()) return ServerReply::refuse(QStringLiteral("设备信息不可用"));
    const Json reply = signInWithIdentity(provider, subject, deviceId);
    store_.save();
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
    // The user id is part of the text, so the same key and identity sent by two users give
    // different fingerprints.
    const QString fingerprint = QStringLiteral("bind|") + caller.userId + QLatin1Char('|') + provider +
                                QLatin1Char('|') + subject;
    if (auto replay = store_.replayed(key, fingerprint)) return *replay;
    if (!AccountStore::externalProviders().contains(provider)) return ServerReply::refuse(QStringLiteral("不支持的账号类型"));
    if (!store_.providerEnabled(provider)) return ServerReply::refuse(QStringLiteral("该绑定方式暂未开放"));
    // Tests the code and not the subject: an Apple bind needs its authorisation code even when the
    // user identifier supplies the subject.
    if (code.isEmpty()) return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    const auto owner = store_.userIdByIdentity(provider, subject);
    // An identity must not pass from one user to another by binding. One the caller already owns
    // goes on and succeeds without a second entry.
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该账号已绑定其他用户"));
    Json& user = store_.user(caller.userId);
    if (!user.contains("identities") || !user["identities"].is_array()) user["identities"] = Json::array();
    if (!owner) {
      // Binding allows one account per provider and user, so a new subject is refused while
      // another of the same provider is listed.
      for (const Json& identity : user["identities"]) {
        if (identity.value("provider", "") == str(provider)) {
          return ServerReply::refuse(QStringLiteral("当前账号已绑定该类型的其他账号"));
        }
      }
      user["identities"].push_back(
          Json{{"provider", str(provider)}, {"subject", str(subject)}, {"boundAt", nowSeconds()}});
    }
    // The remembered value is null because a successful bind answers without data.
    store_.remember(key, fingerprint, nullptr);
    store_.save();
    return ServerReply::ok();
  }

  ServerReply huaweiProfile(const ServerRequest& request, const Caller& caller) {
    const QString openId = request.text("OpenId").trimmed();
    const QString unionId = request.text("UnionId").trimmed();
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    if (request.text("AuthorizationCode").trimmed().isEmpty() || openId.isEmpty() || unionId.isEmpty()) {
      return ServerReply::refuse(QStringLiteral("授权信息不完整"));
    }
    // The union id serves as the subject; the open id is just kept on the record. Every refusal
    // comes before the first change, so a refused call leaves the user as it was.
    const auto owner = store_.userIdByIdentity(QStringLiteral("HUAWEI"), unionId);
    if (owner && *owner != caller.userId) return ServerReply::refuse(QStringLiteral("该账号已绑定其他用户"));
    Json& user = store_.user(caller.userId);
    const QString nickname = request.text("NickName").trimmed();
    // A blank nickname or avatar keeps the old value. The cut at 20 counts UTF-16 units, so an
    // emoji outside the basic plane takes two.
    if (!nickname.isEmpty()) user["nickname"] = str(nickname.left(20));
    const QString avatar = request.text("AvatarUrl").trimmed();
    if (!avatar.isEmpty()) user["avatarUrl"] = str(avatar);
    user["huaweiOpenId"] = str(openId);
    user["huaweiUnionId"] = str(unionId);
    // Sending the same union id again finds the caller as owner, so the profile is refreshed and
    // no duplicate identity is added.
    if (!owner) {
      if (!user.contains("identities") || !user["identities"].is_array()) user["identities"] = Json::array();
      user["identities"].push_back(Json{{"provider", "HUAWEI"}, {"subject", str(unionId)}, {"boundAt", nowSeconds()}});
    }
    store_.save();
    return ServerReply::ok(store_.publicUser(user));
  }

  ServerReply externalCapabilities(const ServerRequest&, const Caller&) {
    return ServerReply::ok(Json{{"providers", store_.providerSwitches()}});
  }

  ServerReply externalIdentities(const ServerRequest&, const Caller& caller) {
    Json list = Json::array();
    for (const Json& identity : store_.user(caller.userId).value("identities", Json::array())) {
      // The subject stays out of the reply. A user without an identity list gets an empty array.
      list.push_back(Json{{"provider", identity.value("provider", "")}, {"boundAt", identity.value("boundAt", 0)}});
    }
    return ServerReply::ok(list);
  }

  DevServer& server_;
  AccountStore& store_;
};

}  // namespace

void installExternalSignInRoutes(DevServer& server) {
  // The area is handed over to the server because the registered routes call into it after this
  // function has returned.
  server.keep(std::make_unique<ExternalSignInArea>(server)).install();
}

}  // namespace pellbrook::devserver
