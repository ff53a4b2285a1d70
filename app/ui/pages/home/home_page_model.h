#pragma once

#include <QPointer>
#include <QTimer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/areas/home_stats/home_stats_providers.h"
#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

class SubjectSelectionDialogModel;

// The home tab: the header (subject chip, search, messages with their unread
// badge), the progress and countdown cards with the old-question filter, and
// the entry cards into every practice mode, collection and resource. When a
// subject becomes current it checks, a little later, whether the server has
// newer questions for it, and warms its daily check-in dashboard. The page's status is that of the subject's figures
// (the question count and countdown): "loading" (the countdown reads "--"),
// "error" (the progress card says "加载失败", the countdown shows an icon
// alone) or "ready"; the figures read 0/0 while nothing is known, and the
// countdown "--" when neither the server nor the cache could tell it.
class HomePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString subjectChip READ subjectChip NOTIFY subjectChanged)
  // "" (no badge), "1" … "99", "99+"
  Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
  Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
  Q_PROPERTY(bool filterOn READ filterOn NOTIFY changed)
  Q_PROPERTY(bool filterBusy READ filterBusy NOTIFY changed)
  // [{title, cards: [{key, title, icon}]}]; apart from the figures, so that
  // their updates do not rebuild the cards (nor take the keyboard focus off one).
  Q_PROPERTY(QVariantList sections READ sections NOTIFY subjectChanged)
  // The review card: "今日复习 N 题", "下次复习：明天 3 题" or "暂无待复习的错题";
  // its button opens the due cards when there are any.
  Q_PROPERTY(QString reviewText READ reviewText NOTIFY reviewChanged)
  Q_PROPERTY(int reviewDueCount READ reviewDueCount NOTIFY reviewChanged)
  Q_PROPERTY(bool reviewOpening READ reviewOpening NOTIFY reviewChanged)

 public:
  static inline const int kUpdateCheckDelayMs = 3000;
  static inline const int kDailyWarmUpDelayMs = 2000;
  // How soon after a subject shows its wrong-answer book is copied into review cards.
  static inline const int kReviewBookSyncDelayMs = 2000;
  // How often the review card looks whether a new day has begun (its due count changes then).
  static inline const int kReviewDayCheckMs = 60000;
  // The question-bank update check for a subject; it may open a location over the page.
  using UpdateCheck =
      std::function<QCoro::Task<>(QObject* page, std::function<void(const QString&)> open, QString subjectId)>;

  explicit HomePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a check of their own, run without delay (as are the daily warm-up
  // and the review book's sync; the day is looked at every 20 ms); ends with
  // componentComplete(), as QML would.
  HomePageModel(std::shared_ptr<state::Container> container, AppRouter* router, UpdateCheck updateCheck,
                QObject* parent = nullptr);
  ~HomePageModel() override;

  QString subjectChip() const;
  QString unreadBadge() const;
  QString progressText() const;
  double progressValue() const;
  QString countdownText() const;
  bool filterOn() const { return filterOn_; }
  bool filterBusy() const { return filterBusy_; }
  QVariantList sections() const;
  QString reviewText() const { return reviewText_; }
  int reviewDueCount() const { return reviewDueCount_; }
  bool reviewOpening() const { return reviewOpening_; }

  // A new subject chooser for the header chip (the previous one is dropped).
  Q_INVOKABLE QObject* newSubjectDialog();
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void openMessages();
  // The filter chip: switches to the opposite of what it shows.
  Q_INVOKABLE void toggleFilter();
  QCoro::Task<> toggleFilterNow();
  // An entry card by its key: reports the click, then opens what it leads to.
  Q_INVOKABLE void activate(const QString& key);
  // Opens the practice screen on today's due cards, most overdue first.
  Q_INVOKABLE void openReview();
  QCoro::Task<> openReviewNow();

 signals:
  void changed();
  void subjectChanged();
  void reviewChanged();

 protected:
  void pageReady() override;
  // Another user: the done count and badge of the previous one are dropped.
  void signedInUserChanged() override;

 private:
  void readSubject();
  void readStats();
  void readReview();
  void scheduleUpdateCheck(const QString& subjectId);
  void scheduleDailyWarmUp(const QString& subjectId);
  // The server's wrong-answer book of the subject becomes review cards (those
  // it lacks), so the card counts the book without the book's page opened.
  void scheduleReviewBookSync(const QString& subjectId);
  // A new day: the due count is read again, and the book synced again.
  void checkReviewDay();
  // Pushes `location` now when home is the page shown, else as soon as it is.
  void openOverHome(const QString& location);
  void openWaitingIfHomeShown();
  void openMockExamWebApp();
  void openAnimatedLearning();
  std::optional<QString> signedInUserId() const;

  int updateCheckDelayMs_ = kUpdateCheckDelayMs;
  UpdateCheck updateCheck_;
  std::optional<Subject> subject_;
  int dailyWarmUpDelayMs_ = kDailyWarmUpDelayMs;
  int reviewBookSyncDelayMs_ = kReviewBookSyncDelayMs;
  int reviewDayCheckMs_ = kReviewDayCheckMs;
  QTimer reviewDayCheck_;
  // The day the review card's figures are of.
  QString reviewDay_;
  // The subject whose update check and warm-up were last scheduled.
  QString scheduledSubjectId_;
  QString waitingForHome_;
  QMetaObject::Connection homeWatch_;
  // What the cards show, kept while the same subject's figures are fetched
  // again, so that a refresh does not blank them.
  QString statsSubjectId_;
  std::optional<OfflineStats> offline_;
  bool offlineFailed_ = false;
  bool offlineLoading_ = true;
  std::optional<OnlineStats> online_;
  int unread_ = 0;
  bool filterOn_ = false;
  bool filterBusy_ = false;
  QPointer<SubjectSelectionDialogModel> subjectDialog_;
  QString reviewText_;
  int reviewDueCount_ = 0;
  bool reviewOpening_ = false;
};

}  // namespace pellbrook
