#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include <QCoro/QCoroTask>

#include "data/areas/must_study/must_study_controller.h"
#include "data/areas/must_study/must_study_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The must-study dashboard "必背100题" of one subject: the deck's mastery, the
// learner's counters and a grid of the cards by state. It changes nothing
// itself: every change goes through the subject's MustStudyController, which
// the session page opened from here shares.
//
// The page's status: "loading" while nothing is there yet, "error" (with the
// friendly message as errorText) when no deck could be shown, else "ready".
class MustStudyDashboardPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY subjectIdChanged)
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
  Q_PROPERTY(bool isOffline READ isOffline NOTIFY changed)
  // Events the server kept refusing and why, shown online or not; "" for none.
  Q_PROPERTY(QString setAsideText READ setAsideText NOTIFY changed)
  // The pull indicator spins until the pulled refresh ends.
  Q_PROPERTY(bool pullRefreshing READ pullRefreshing NOTIFY changed)
  Q_PROPERTY(QString deckTitle READ deckTitle NOTIFY changed)
  Q_PROPERTY(QString deckSubtitle READ deckSubtitle NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
  Q_PROPERTY(QString roundText READ roundText NOTIFY changed)
  Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)
  Q_PROPERTY(QString learnedText READ learnedText NOTIFY changed)
  // {word, count, state} for 掌握, 答对, 答错, 未学 (state: MustStudyColors' order).
  Q_PROPERTY(QVariantList counters READ counters NOTIFY changed)
  // {order, cardId, state, current, favorite, spoken} per card state, in the progress's order.
  Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)

 public:
  explicit MustStudyDashboardPageModel(QObject* parent = nullptr);
  MustStudyDashboardPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString subjectId,
                              QObject* parent = nullptr);

  QString subjectId() const { return subjectId_; }
  void setSubjectId(const QString& subjectId);

  bool isRefreshing() const { return viewState().isRefreshing; }
  bool isOffline() const { return viewState().isOffline; }
  QString setAsideText() const;
  bool pullRefreshing() const { return pullRefreshing_; }
  QString deckTitle() const;
  QString deckSubtitle() const;
  QString percentText() const;
  QString targetText() const;
  QString roundText() const;
  bool isComplete() const;
  QString learnedText() const;
  QVariantList counters() const;
  QVariantList cells() const;

  // "刷新" and "重新加载".
  Q_INVOKABLE void refresh();
  // Pulling the page down: like "刷新", the indicator spinning until it ends.
  Q_INVOKABLE void pullToRefresh();
  // "继续学习": see mustStudyNextCardState.
  Q_INVOKABLE void continueLearning();
  // A grid cell, by its place in `cells`.
  Q_INVOKABLE void openCell(int index);

  // Makes the card the current one, then opens the session page at it; a
  // page closed meanwhile opens nothing, a failure is said in a snack bar.
  QCoro::Task<> openCard(MustStudyCardState cardState);

 signals:
  void subjectIdChanged();
  void changed();

 protected:
  void pageReady() override;
  void reload() override { refresh(); }

 private:
  const MustStudyViewState& viewState() const;
  const MustStudySnapshot* snapshot() const;
  void follow();
  void controllerChanged();

  QString subjectId_;
  std::shared_ptr<MustStudyController> controller_;
  state::Subscription subscription_;
  bool pullRefreshing_ = false;
};

}  // namespace pellbrook
