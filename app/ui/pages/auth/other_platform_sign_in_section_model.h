#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/auth/external_auth.h"
#include "core/auth/vendor_login.h"
#include "core/wechat/wechat_sdk.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// What the page keeps of an Apple ID credential.
struct AppleLoginCredentialData {
  std::optional<QString> authorizationCode;
  std::optional<QString> identityToken;
  std::optional<QString> userIdentifier;
  std::optional<QString> email;
};

// The login page's sign-in with other platforms' accounts (WeChat, Apple, the
// phone maker's account, Huawei quick sign-in) and its account-binding mode
// for a signed-in user. On a desktop system none of it is shown or started.
class OtherPlatformSignInSectionModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // "android", "ios", "ohos", "windows", "macos" or "linux".
  Q_PROPERTY(QString platform READ platform CONSTANT)
  Q_PROPERTY(bool sectionVisible READ sectionVisible CONSTANT)
  // The page's own sign-in runs: the section's controls are disabled too.
  Q_PROPERTY(bool pageSigningIn READ pageSigningIn WRITE setPageSigningIn NOTIFY changed)
  // A sign-in of this section runs (its overlay shows overlayText).
  Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool bindingMode READ bindingMode NOTIFY changed)
  Q_PROPERTY(bool credentialsFormVisible READ credentialsFormVisible NOTIFY changed)
  Q_PROPERTY(bool huaweiQuickMode READ huaweiQuickMode NOTIFY changed)
  Q_PROPERTY(int huaweiRefreshCounter READ huaweiRefreshCounter NOTIFY changed)
  Q_PROPERTY(QString overlayText READ overlayText NOTIFY changed)
  Q_PROPERTY(QStringList boundProviderLabels READ boundProviderLabels NOTIFY changed)
  Q_PROPERTY(bool huaweiQuickButtonVisible READ huaweiQuickButtonVisible NOTIFY changed)
  Q_PROPERTY(bool vendorButtonVisible READ vendorButtonVisible NOTIFY changed)
  Q_PROPERTY(QString vendorButtonText READ vendorButtonText NOTIFY changed)
  Q_PROPERTY(bool appleButtonVisible READ appleButtonVisible NOTIFY changed)
  Q_PROPERTY(QString appleButtonText READ appleButtonText NOTIFY changed)
  Q_PROPERTY(bool wechatButtonVisible READ wechatButtonVisible NOTIFY changed)
  Q_PROPERTY(QString wechatButtonText READ wechatButtonText NOTIFY changed)

 public:
  struct Collaborators {
    std::shared_ptr<WechatSdk> wechatSdk;
    // Sign in with Apple with the e-mail scope.
    std::function<QCoro::Task<AppleLoginCredentialData>()> requestAppleCredential;
    // The vendor resolver of this device (Android only).
    std::function<std::shared_ptr<VendorLoginCapabilityResolver>()> makeVendorResolver;
    std::chrono::milliseconds requestTimeout{20000};
    std::chrono::milliseconds wechatConfigTimeout{10000};
    std::chrono::milliseconds wechatInstallCheckTimeout{10000};
    std::chrono::milliseconds wechatLaunchTimeout{10000};
    std::chrono::milliseconds wechatAnswerTimeout{30000};

    // This build's: the process-wide WeChat handle and platform stand-ins;
    // `container` is asked for the section's container when it is needed.
    static Collaborators defaults(std::function<std::shared_ptr<state::Container>()> container);
  };

  explicit OtherPlatformSignInSectionModel(QObject* parent = nullptr);
  // Tests: a container, a platform and collaborators of their own.
  OtherPlatformSignInSectionModel(std::shared_ptr<state::Container> container, QString platform,
                               Collaborators collaborators, QObject* parent = nullptr);
  ~OtherPlatformSignInSectionModel() override;

  // The platform of the running system.
  static QString currentPlatform();
  static bool isDesktopPlatform(const QString& platform);
  // The label of a provider on this page ("微信", "荣耀账号", ...).
  static QString providerLabel(ExternalAuthProvider provider);
  static QString formatWechatError(const std::exception& error);
  static QString formatWechatResponseError(const WechatResponse& response);

  QString platform() const { return platform_; }
  bool isDesktop() const { return isDesktopPlatform(platform_); }
  bool sectionVisible() const { return !isDesktop(); }
  bool pageSigningIn() const { return pageSigningIn_; }
  void setPageSigningIn(bool signingIn);
  bool signingIn() const { return signingIn_; }
  bool busy() const { return signingIn_ || pageSigningIn_; }
  bool wechatPending() const { return wechatPending_; }
  QString title() const;
  bool bindingMode() const { return bindingMode_; }
  bool credentialsFormVisible() const { return !bindingMode_ && !huaweiQuickMode_; }
  bool huaweiQuickMode() const { return huaweiQuickMode_; }
  int huaweiRefreshCounter() const { return huaweiRefreshCounter_; }
  QString overlayText() const;
  QSet<ExternalAuthProvider> boundProviders() const { return bound_; }
  QStringList boundProviderLabels() const;
  const std::optional<VendorLoginAvailability>& vendorAvailability() const { return vendor_; }
  bool huaweiQuickButtonVisible() const;
  bool vendorButtonVisible() const;
  QString vendorButtonText() const;
  bool appleButtonVisible() const;
  QString appleButtonText() const;
  bool wechatButtonVisible() const;
  QString wechatButtonText() const;

  // The page's first load after its entry transition. Does nothing on a desktop system.
  Q_INVOKABLE void start();
  Q_INVOKABLE void pressWechat();
  Q_INVOKABLE void pressApple();
  Q_INVOKABLE void pressVendor();
  Q_INVOKABLE void pressHuaweiQuick();
  Q_INVOKABLE void pressOtherWays();
  Q_INVOKABLE void refreshHuaweiSection();

  // The steps behind the invokables, for callers that await them.
  QCoro::Task<> loadExternalAccountState();
  QCoro::Task<> loadVendorLoginAvailability();
  QCoro::Task<> handleWechatLogin();
  QCoro::Task<> handleAppleLogin();
  QCoro::Task<> handleVendorLogin();
  void handleWechatResponse(const WechatResponse& response);

 signals:
  void changed();
  // Leave the page after a successful sign-in; an invalid result means none.
  void finishSuccessfulLogin(const QVariant& popResult);

 private:
  void subscribeToWechat();
  void setSigningIn(bool signingIn);
  void clearWechatFlow();
  void startWechatAuthTimeout();
  void clearWechatAuthTimeout();
  // A message through the friendly wording.
  void show(const QString& text, bool failure = true);
  QCoro::Task<bool> isWechatInstalledWithRecovery();
  QCoro::Task<bool> requestWechatAuthWithRecovery();
  QCoro::Task<bool> withWechatRecovery(std::function<QCoro::Task<bool>()> call);
  QCoro::Task<> signInWithWechat(QString code);

  QString platform_;
  Collaborators collaborators_;
  bool pageSigningIn_ = false;
  bool signingIn_ = false;
  bool wechatPending_ = false;
  QTimer* wechatAnswerTimer_ = nullptr;
  int huaweiRefreshCounter_ = 0;
  bool huaweiQuickMode_ = false;
  std::optional<VendorLoginAvailability> vendor_;
  bool bindingMode_ = false;
  QSet<ExternalAuthProvider> bound_;
  QMetaObject::Connection wechatSubscription_;
};

}  // namespace pellbrook
