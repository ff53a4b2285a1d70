#pragma once

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// Keeps the main shell covered until the question database is prepared and
// the current subject restored; a failure (or no subject at all) offers a
// retry that runs both again. While it covers the shell, back is refused.
// A user database that cannot be read has its own message, a retry and the
// way forward of setting the file aside for a fresh one. The gate's status is
// the base's: "loading" while it covers the shell, "error" with the failure
// card's text, "ready" once it opens.
//
// The shell takes no input from the start, but it is drawn, under the barrier
// and the progress card, only once the wait has lasted a moment (or at once on
// a failure): on an ordinary start the bank opens within a frame or two, and a
// card saying "首次使用需要准备本地数据" would flash over a start page still
// showing its empty values.
class DataInitializationGateModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
  Q_PROPERTY(int finishedSteps READ finishedSteps NOTIFY changed)
  // The failure card's headline and actions (its text is errorText): the
  // question bank's ("题库初始化失败", "重新初始化"), or, when the user
  // database cannot be read, its own.
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
  Q_PROPERTY(bool canSetAside READ canSetAside NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Whether the barrier and its card are drawn, over the shell.
  Q_PROPERTY(bool coverShown READ coverShown NOTIFY changed)

 public:
  explicit DataInitializationGateModel(QObject* parent = nullptr);
  explicit DataInitializationGateModel(std::shared_ptr<state::Container> container, AppRouter* router = nullptr,
                                       QObject* parent = nullptr);
  ~DataInitializationGateModel() override;

  bool ready() const { return pageStatus() == PageStatus::Ready; }
  QString stageText() const;
  int finishedSteps() const;

  QString headline() const;
  QString retryText() const;
  bool canSetAside() const { return userDataDamaged_; }
  bool busy() const { return busy_; }
  bool coverShown() const { return !ready() && (pageStatus() == PageStatus::Error || coverRevealed_); }

  // How long the gate waits before it draws its cover.
  static constexpr std::chrono::milliseconds kCoverDelay{300};

  // Reads what the gate waits for, which starts the question bank's
  // preparation, the user database and the subject's restore in `container`:
  // a gate built later finds them under way or done.
  static void startPreparation(state::Container& container);

  // Keeps the damaged user database under a dated name beside it and starts
  // with a fresh one; the message says what was kept and what is lost.
  Q_INVOKABLE void setAsideUserData();

 signals:
  void changed();

 protected:
  void pageReady() override { watch(); }
  // "重试" / "重新初始化": both opened again, the user database too when it failed.
  void reload() override;
  void routerReplaced(AppRouter* previous) override;

 private:
  // What the failure card says.
  QString failureWords() const;
  void prepareCoverDelay();
  void watch();
  void update();
  void holdBackWhileCovered();
  QCoro::Task<> setAside();
  // Opens the question bank and the subject again, and the user database too
  // when asked.
  void reopen(bool userDatabaseToo);

  bool userDatabaseFailed_ = false;
  bool userDataDamaged_ = false;
  bool busy_ = false;
  // Set once the wait outlasted kCoverDelay or failed; a retry keeps the card up.
  bool coverRevealed_ = false;
  QTimer coverDelay_;
  QString failureDetail_;  // a failure worded for the user (a full disk), or empty
};

}  // namespace pellbrook
