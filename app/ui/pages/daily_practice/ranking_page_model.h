#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/areas/daily_practice/daily_practice_records.h"
#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// "每日打卡排行榜": a subject's daily leaderboard over the last 7 or 30 days,
// the user's own rank on top. The subject is the one given (the day's set
// just finished, which may be another subject's), else the current one, read
// when a load starts; a list shown stays while the next one loads. A failure
// is the status "error" with "加载失败：" and the friendly message.
class RankingPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // "weekly" or "monthly".
  Q_PROPERTY(QString range READ range NOTIFY changed)
  // A list came: the error view gives way to it.
  Q_PROPERTY(bool hasBoard READ hasBoard NOTIFY changed)
  // A load runs while a list is shown (the pull's spinner).
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
  // {nickName, rank, completedDays, accuracy}; empty without one.
  Q_PROPERTY(QVariantMap currentUser READ currentUser NOTIFY changed)
  // [{rank, nickName, completedDays, accuracy, medal: "gold" | "silver" | "bronze" | ""}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The board's subject when it is not the current one (empty: the current one).
  Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY changed)
  // "每日打卡排行榜", naming the subject when it is not the current one.
  Q_PROPERTY(QString title READ title NOTIFY changed)

 public:
  explicit RankingPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a container and router of their own, and the page's route (none: entered).
  RankingPageModel(std::shared_ptr<state::Container> container, AppRouter* router, RouteLifecycle* route = nullptr,
                   QString subjectId = {}, QObject* parent = nullptr);

  QString range() const { return range_; }
  bool hasBoard() const { return board_.has_value(); }
  bool refreshing() const { return loading_ && board_.has_value(); }
  QVariantMap currentUser() const;
  QVariantList rows() const;
  QString subjectId() const { return subjectId_; }
  void setSubjectId(const QString& id);
  QString title() const;

  // Another range loads at once; the current one does nothing.
  Q_INVOKABLE void selectRange(const QString& range);
  // "重新加载" and the pull: the same range again.
  Q_INVOKABLE void refresh() { reload(); }

  // The last load started (tests await it).
  QCoro::Task<> loadTask();

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;

 private:
  QCoro::Task<> firstLoad();
  QCoro::Task<> load();

  QString subjectId_;
  // The board's subject as the last load found it.
  std::optional<Subject> boardSubject_;
  QString range_ = QStringLiteral("weekly");
  std::optional<DailyPracticeLeaderboard> board_;
  bool loading_ = false;
  quint64 generation_ = 0;
};

}  // namespace pellbrook
