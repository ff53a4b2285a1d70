#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/auth/external_auth.h"
#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/models/user_model.h"
#include "data/session/user_session_analytics.h"

namespace pellbrook {

class AuthService;
class NativeVendorLoginAdapter;
class SessionRequestHold;

// The one holder and writer of the signed-in user, of the sign-in tokens and of
// the cached user. Every sign-in or sign-out attempt takes a new session epoch;
// an older attempt stops at its next stage check, so a late result never
// overwrites a newer one. The state is none when signed out (also in a guest
// session).
class CurrentUserNotifier : public QObject {
  Q_OBJECT
 public:
  struct Collaborators {
    // Null: the container's `userSessionAnalyticsProvider`.
    std::shared_ptr<UserSessionAnalytics> analytics;
    std::function<QCoro::Task<>()> initAppSession;
    std::chrono::milliseconds analyticsTimeout{2000};
    std::chrono::milliseconds guestSessionTimeout{5000};
    std::function<QCoro::Task<>(User)> saveUser;

    static Collaborators defaults();
  };

  // Reads `authServiceProvider` through `ref` at each use; restores the stored
  // session at once.
  explicit CurrentUserNotifier(std::shared_ptr<state::Ref> ref, Collaborators collaborators = Collaborators::defaults());

  const std::optional<User>& state() const { return user_; }
  bool signedIn() const { return user_.has_value(); }
  // Whose credentials the session holds: the id of the last user committed,
  // none once a sign-out or an ended session has cleared them (a guest
  // session counts as none). It changes only after the credentials did, so
  // whatever is fetched after a change is fetched with the new ones.
  const std::optional<QString>& sessionOwner() const { return sessionOwner_; }
  int sessionEpoch() const { return sessionEpoch_; }
  // The session's credentials are a guest's (a guest session may hold a user
  // record too). Read once with the stored session, then set by whatever
  // stores new credentials: a sign-in, a binding, the guest session opened
  // after a sign-out.
  bool guestSession() const { return guestSession_; }
  // A member signed in with an account of their own (what a guest may not do):
  // not a guest session, and a user with a nickname.
  bool formalAccount() const;
  // Signed in as a member, whatever the nickname: not a guest session, and a
  // user with an id. Such a user can sign out and edit the account.
  bool memberSignedIn() const;
  // The guest session's account was bound to a phone outside this holder (by
  // the profile area): its credentials are a member's now.
  void guestAccountBound();
  // The start-up restore has ended (whatever it found).
  bool restored() const { return restored_; }

  // What the key store holds of the session now, for the pages: whether it is
  // a guest's, whether it holds a credential at all (an access or a refresh
  // token), and the access token a hosted page carries (none when there is
  // none). Pages never open the key store themselves.
  QCoro::Task<bool> storedSessionIsGuest() const;
  QCoro::Task<bool> holdsCredentials() const;
  QCoro::Task<std::optional<QString>> sessionAccessToken() const;

  // Re-reads the user and commits it; with `expectedEpoch`, only while no newer
  // sign-in or sign-out has begun. Never fails.
  QCoro::Task<> refreshUser(std::optional<int> expectedEpoch = std::nullopt, bool syncAnalytics = true);
  // Merges the server's profile fields and gold into the current user. Fails
  // only with "用户未登录".
  QCoro::Task<> refreshGold();
  QCoro::Task<> login(QString phone, QString password);
  // Turns the current guest session into an account and signs it in.
  QCoro::Task<> bindPhone(QString phone, QString password);
  // Signs out at once; the server is told with the session's own token, and a
  // guest content session is opened in the background. Whose data is shown
  // (`sessionOwner`) changes once that session is stored or could not be opened.
  QCoro::Task<> logout();
  // Drops the local session after the server ended it; no server call.
  QCoro::Task<> invalidateSession();

  // Sign-in and binding through outside identity services. A binding takes no
  // session epoch and changes neither the user nor the tokens.
  QCoro::Task<> wechatLogin(QString code);
  QCoro::Task<> bindWechat(QString code);
  QCoro::Task<> appleLogin(QString authorizationCode, std::optional<QString> email, QString identityToken,
                           QString userIdentifier);
  QCoro::Task<> bindApple(QString authorizationCode, QString identityToken, QString userIdentifier);
  // Signs in through the phone maker's account service behind `adapter`.
  QCoro::Task<> externalLogin(std::shared_ptr<NativeVendorLoginAdapter> adapter);
  QCoro::Task<> bindExternalIdentity(std::shared_ptr<ExternalLoginAdapter> adapter);
  QCoro::Task<> bindExternalCredential(ExternalAuthCredential credential);
  QCoro::Task<std::vector<ExternalIdentity>> getExternalIdentities();
  QCoro::Task<User> huaweiProfileSync(QString authorizationCode, QString avatarUrl, QString nickName, QString openId,
                                      QString unionId);

 signals:
  void changed();

 private:
  int beginSessionEpoch(const QString& reason);
  bool isSessionEpochActive(std::optional<int> expectedEpoch, const QString& stage);
  std::shared_ptr<AuthService> authService();
  void setState(std::optional<User> user);
  // The sign-out of `epoch` has cleared the stored credentials.
  void credentialsCleared(int epoch);
  void setGuestSession(bool guest);
  // A sign-out has begun and not yet ended: the stored credentials may still
  // be the ended session's, so nothing read with them is committed.
  bool signingOut() const { return signingOutEpoch_ == sessionEpoch_; }

  QCoro::Task<> persistAuthSession(Json reply, QString label, bool isGuest = false);
  QCoro::Task<> syncAnalyticsUserSession(User user, std::optional<int> expectedEpoch = std::nullopt,
                                         QString provider = QStringLiteral("APP"));
  void schedulePostLoginWarmup(const User& user, int epoch, const QString& label);
  QCoro::Task<> postLoginAnalytics(User user, int epoch, QString label);
  QCoro::Task<> signInByPhone(QString phone, QString password, bool bind);
  QCoro::Task<> loadUserFromStorage();
  QCoro::Task<> restoreStoredUser();
  QCoro::Task<std::optional<QString>> loadWechatAppId();
  QCoro::Task<QString> requiredDeviceId();
  // Stores the session of a sign-in the server has accepted and commits its user.
  QCoro::Task<> completeExternalLogin(Json reply, QString label);
  QCoro::Task<> finishLogoutInBackground(QString userId, int epoch, QCoro::Task<> serverLogout,
                                         std::shared_ptr<SessionRequestHold> hold);
  QCoro::Task<> openGuestSessionAfterLogout(QString userId, int epoch, QCoro::Task<> serverLogout);

  std::shared_ptr<state::Ref> ref_;
  Collaborators collaborators_;
  std::optional<User> user_;
  std::optional<QString> sessionOwner_;
  int sessionEpoch_ = 0;
  // The epoch of the sign-out under way, if any.
  std::optional<int> signingOutEpoch_;
  bool restored_ = false;
  bool guestSession_ = false;
};

extern const state::NotifierProvider<CurrentUserNotifier> currentUserProvider;

}  // namespace pellbrook
