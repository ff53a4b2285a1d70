#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// "互助", the help tab: the gold balance, the ways to earn gold (a sheet), the
// two one-tap rewards (a review in an app store, following the maker on
// Douyin) and the doors to the resource market and the upload form.
//
// Everything but browsing the market asks for a member's own account first:
// a guest, a signed-out user or one without a nickname is sent to "/login".
// A reward is claimed before its target opens and carries no proof; a
// reward already given today says so and opens nothing.
class HelpPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qint64 balance READ balance NOTIFY changed)
  // The review reward (the "参与互助" card) is offered.
  Q_PROPERTY(bool showReviewReward READ showReviewReward NOTIFY changed)
  Q_PROPERTY(bool earnGoldSheetOpen READ earnGoldSheetOpen NOTIFY sheetChanged)
  // The sheet's rows as it was opened: key, icon, iconTone, title, badge,
  // badgeTone ("accent" or "gold"), button (none: the note), note, divider.
  Q_PROPERTY(QVariantList sheetRows READ sheetRows NOTIFY sheetChanged)

 public:
  enum class Reward { Review, Douyin };

  explicit HelpPageModel(QObject* parent = nullptr);
  HelpPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~HelpPageModel() override;

  qint64 balance() const;
  bool showReviewReward() const;
  bool earnGoldSheetOpen() const { return sheetOpen_; }
  QVariantList sheetRows() const;

  Q_INVOKABLE void openEarnGoldSheet();
  Q_INVOKABLE void closeEarnGoldSheet();
  // A row's button ("upload", "review", "douyin"): closes the sheet, then acts.
  Q_INVOKABLE void sheetAction(const QString& key);

  Q_INVOKABLE void openGoldHistory();
  Q_INVOKABLE void browseAllResources();
  Q_INVOKABLE void openPurchased();
  Q_INVOKABLE void openMyUploads();
  Q_INVOKABLE void openUploadForm();
  Q_INVOKABLE void claimReviewReward();
  Q_INVOKABLE void claimDouyinReward();

  // The steps behind the buttons, awaitable for tests.
  QCoro::Task<> claimReward(Reward reward);
  QCoro::Task<> refreshBalance();

  // The links tried for a reward's target, in order.
  static QStringList targetLinks(Reward reward);

 signals:
  void changed();
  void sheetChanged();

 protected:
  void pageReady() override;

 private:
  // The sign-in test: a member's own account, else "/login" and false.
  bool ensureRewardEligible();
  void openProtected(const QString& location);
  // Opens the first link that works; says `failureText` when none does.
  bool launchFirstAvailable(const QStringList& links, const QString& failureText);

  bool sheetOpen_ = false;
  bool sheetShowsReview_ = false;
};

}  // namespace pellbrook
