#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "data/models/user_model.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The "me" tab: who is signed in (or the way in), the theme centre, the data
// reset and the links below. It follows the signed-in user and the session's
// guest flag as they change. A user counts as signed in here once the
// session has been restored and it is a member's, not a guest one; a member
// without a nickname is shown by a stand-in name.
// In a guest session, or with nobody signed in, the guest row offers the sign-in.
// The status is "loading" until the session was restored (whether it is a
// guest's is known), then "ready".
class ProfilePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool guest READ guest NOTIFY changed)
  Q_PROPERTY(bool member READ member NOTIFY changed)
  Q_PROPERTY(bool guestBannerShown READ guestBannerShown NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QUrl avatarUrl READ avatarUrl NOTIFY changed)
  Q_PROPERTY(QString accountDeletionTitle READ accountDeletionTitle NOTIFY changed)
  // The reset: "closed", "loading" (statistics), "confirm", "running", then
  // "restarting" (done: the app is about to restart in place).
  Q_PROPERTY(QString resetStage READ resetStage NOTIFY resetChanged)
  Q_PROPERTY(QStringList resetLines READ resetLines NOTIFY resetChanged)

 public:
  static inline const QString kSettings = QStringLiteral("/profile/settings");
  static inline const QString kLogin = QStringLiteral("/login");
  static inline const QString kAccountDeletion = QStringLiteral("/account_deletion");

  explicit ProfilePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  ProfilePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool guest() const;
  // A member is signed in (a blank nickname included).
  bool member() const;
  bool guestBannerShown() const { return guest(); }
  QString title() const;
  QString subtitle() const;
  QUrl avatarUrl() const;
  QString accountDeletionTitle() const;
  const QString& resetStage() const { return resetStage_; }
  const QStringList& resetLines() const { return resetLines_; }

  // The width of the content column for the width the page has.
  Q_INVOKABLE static double contentWidthFor(double available);
  // The name the header shows for a member: the nickname, else a stand-in.
  static QString shownName(const User& user);
  // The certificate query's page on the exam authority's site.
  static QUrl officialQueryUrl();

  // The avatar or the name: the settings with a formal account, else sign-in.
  Q_INVOKABLE void openHeader();
  Q_INVOKABLE void openSettings();
  // The guest banner's "登录账号": the sign-in page; the header follows the session.
  Q_INVOKABLE void signInFromBanner();
  QCoro::Task<> signInThenReload();
  Q_INVOKABLE void openAppDownload();
  Q_INVOKABLE void openCustomerService();
  Q_INVOKABLE void openOfficialQuery();
  Q_INVOKABLE void openAccountDeletion();
  // A tile of the theme centre (the dialog closes at once; the name is stored after).
  Q_INVOKABLE void chooseTheme(const QString& name);

  // "重置数据": the dialog opens and counts what would be lost.
  Q_INVOKABLE void openResetDialog();
  QCoro::Task<> loadStatistics();
  // "取消", Esc or a tap outside: nothing happens.
  Q_INVOKABLE void cancelReset();
  // "确定": the reset runs under a spinner that nothing dismisses.
  Q_INVOKABLE void confirmReset();
  QCoro::Task<> runReset();

  // The signed-in user read again (the start, and after a sign-in from the banner).
  QCoro::Task<> loadProfileState();

 signals:
  void changed();
  void resetChanged();

 protected:
  void pageReady() override;
  // Another user: the reset dialog never shows the previous one's counts.
  void signedInUserChanged() override;

 private:
  // The session was restored.
  bool restored() const;
  void update();
  void setResetStage(const QString& stage);
  QString resetStage_ = QStringLiteral("closed");
  QStringList resetLines_;
  int statisticsRun_ = 0;
};

}  // namespace pellbrook
