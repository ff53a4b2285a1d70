#pragma once

// The state behind the must-study pages of one subject.
//
// For page models:
//   mustStudyControllerProvider(subjectId)   one controller per subject, kept
//       while someone listens; rebuilt when the signed-in user's id changes
//   controller->state()                      MustStudyViewState, `changed()`
//       when it is replaced
//   refresh()                                the dashboard's refresh and retry
//   submitAnswer(card, answer, elapsedMs)    whether the answer is right (false
//       when no deck is shown); a failure (for example kCardGone) is thrown for
//       the page to show
//   toggleFavorite(cardId), setCurrentOrder(order)
//   mustStudySetAsideText(state.setAsideCount, state.setAsideReason)
//                                            the line to show, "" for none
//
// Every action changes the local snapshot at once and uploads in the
// background; a failed server contact makes the state offline with a message
// and retries silently every 8 seconds until a refresh or an upload succeeds.

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/ticker.h"
#include "core/state/provider.h"
#include "data/areas/must_study/must_study_models.h"

namespace pellbrook {

class MustStudyRepository;

struct MustStudyViewState {
  std::optional<MustStudySnapshot> snapshot{};  // never cleared once shown
  bool isLoading = true;                        // nothing to show yet
  bool isRefreshing = false;                    // refreshing under a shown snapshot
  bool isOffline = false;                       // the last server contact failed
  std::optional<QString> error{};               // what to tell the learner about it
  int setAsideCount = 0;                        // events the server kept refusing
  QString setAsideReason{};                     // the server's words on the last of them
  bool operator==(const MustStudyViewState&) const = default;
};

class MustStudyController : public QObject {
  Q_OBJECT
 public:
  // `userId`: the signed-in user's id, "" when signed out.
  MustStudyController(std::shared_ptr<state::Ref> ref, QString subjectId, QString userId);
  ~MustStudyController() override;

  const MustStudyViewState& state() const { return state_; }
  const QString& subjectId() const { return subjectId_; }
  // Whose cache this is (the user id, else the device id, else "guest"); "" until known.
  const QString& userKey() const { return userKey_; }
  // The silent retries run (the state is offline).
  bool retrying() const { return ticker_ && ticker_->running(); }
  // A refresh runs (silent ones included); another one asked for now is dropped.
  bool refreshRunning() const { return refreshing_; }

  // A refresh asked for while one runs is dropped.
  QCoro::Task<> refresh(bool silent = false);
  QCoro::Task<bool> submitAnswer(MustStudyCard card, QString answer, qint64 elapsedMilliseconds);
  QCoro::Task<> toggleFavorite(QString cardId);
  QCoro::Task<> setCurrentOrder(qint64 order);

 signals:
  void changed();

 private:
  QCoro::Task<> bootstrap();
  QCoro::Task<> syncAfterAction(MustStudySnapshot snapshot);
  QCoro::Task<> updateSetAsideCount(QString deckId);
  void markOffline(const std::exception_ptr& error);
  void backOnline();
  void setState(MustStudyViewState next);
  bool gone() const { return !*live_; }

  std::shared_ptr<state::Ref> ref_;
  QString subjectId_;
  QString userId_;
  QString userKey_;
  std::shared_ptr<MustStudyRepository> repository_;
  std::shared_ptr<Ticker> ticker_;
  bool refreshing_ = false;
  MustStudyViewState state_;
  std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

// The learner's words for a failure: "暂时无法连接服务器" for transport failures
// (time-outs, sockets, HTTP errors, and texts that name them), else the text
// without a leading "Exception:".
QString mustStudyErrorMessage(const std::exception_ptr& error);
// "N 条学习记录未能保存到服务器" and, when the server said why, "：" and its
// words; then that the cards show what the server kept. "" for none.
QString mustStudySetAsideText(int count, const QString& reason = {});

// One controller per subject id, released when nothing listens.
extern const state::NotifierProviderFamily<MustStudyController, QString> mustStudyControllerProvider;
// The retry timer of each controller (8 s); tests tick it themselves.
extern const state::Provider<std::function<std::shared_ptr<Ticker>()>> mustStudyRetryTickerProvider;

}  // namespace pellbrook
