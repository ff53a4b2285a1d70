/*
 * Holds the view state of one subject's must-study deck and keeps it in step with the local cache
 * and the server. Construction starts a load that shows a cached snapshot first and then
 * refreshes; an action applies its change through the repository, shows the resulting snapshot and
 * launches a sync. A failed contact marks the state offline and starts a ticker that repeats the
 * silent refresh until a contact succeeds. Coroutines can outlive the controller, so after a wait
 * they test the guard before touching members again.
 */
#include "data/areas/must_study/must_study_controller.h"

#include <QRegularExpression>

#include <chrono>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_repository.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_id_provider.h"

namespace pellbrook {
namespace {

const QString kOffline = QStringLiteral("暂时无法连接服务器");

}  // namespace

QString mustStudyErrorMessage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return kOffline;
  } catch (const SocketError&) {
    return kOffline;
  } catch (const ApiError&) {
    return kOffline;
  } catch (...) {
  }
  // Errors of other types are judged by their text, lowered to match the marks: "Exception:
  // Connection refused" yields the offline message, while other wording loses only its prefix and
  // outer white space. An empty text also falls back to the offline message, so the result is
  // never empty.
  static const QRegularExpression leading(QStringLiteral("^Exception:\\s*"));
  QString text = errorText(error);
  text.remove(leading);
  text = text.trimmed();
  const QString lower = text.toLower();
  for (const char* mark : {"timeoutexception", "socketexception", "apierror", "timeout", "connection refused",
                           "failed host lookup"}) {
    if (lower.contains(QLatin1String(mark))) return kOffline;
  }
  return text.isEmpty() ? kOffline : text;
}

QString mustStudySetAsideText(int count, const QString& reason) {
  if (count <= 0) return {};
  // The count is filled in before the reason is appended, so a "%1" in the server's words is left
  // as it is.
  QString text = QStringLiteral("%1 条学习记录未能保存到服务器").arg(count);
  if (!reason.trimmed().isEmpty()) text += QStringLiteral("：") + reason.trimmed();
  return text + QStringLiteral("，相关题目按服务器的记录显示");
}

MustStudyController::MustStudyController(std::shared_ptr<state::Ref> ref, QString subjectId, QString userId)
    : ref_(std::move(ref)), subjectId_(std::move(subjectId)), userId_(std::move(userId)) {
  // The callback holds the shared flag and not `this`, so it may run after the controller is
  // destroyed.
  ref_->onDispose([live = live_] { *live = false; });
  launch(bootstrap(), QStringLiteral("必背题加载"));
}

MustStudyController::~MustStudyController() {
  *live_ = false;
  if (ticker_) ticker_->stop();
}

void MustStudyController::setState(MustStudyViewState next) {
  // An equal state emits nothing, so a silent retry that fails the same way does not disturb
  // listeners.
  if (next == state_) return;
  state_ = std::move(next);
  emit changed();
}

QCoro::Task<> MustStudyController::bootstrap() {
  auto alive = guardOf(this);
  std::exception_ptr failure;
  try {
    auto storeWaiting = state::awaitFuture(ref_->container(), keyValueServiceProvider);
    auto api = ref_->read(mustStudyApiServiceProvider);
    QString deviceId;
    try {
      deviceId = co_await SecureStorageService::getDeviceId();
    } catch (const std::exception&) {
      // No device id: the learner works under "guest".
    }
    auto store = co_await std::move(storeWaiting);
    if (!alive || gone()) co_return;
    // Signed out with device id "d1", the key is "d1", the one the guest upgrade later moves from;
    // without either id it is "guest".
    userKey_ = !userId_.isEmpty() ? userId_ : !deviceId.isEmpty() ? deviceId : QStringLiteral("guest");
    repository_ = MustStudyRepository::shared(subjectId_, userKey_, api, std::make_shared<MustStudyCacheService>(store));
    auto repository = repository_;
    auto reading = repository->loadCached();
    const std::optional<MustStudySnapshot> cached = co_await reading;
    if (!alive || gone()) co_return;
    if (cached) {
      MustStudyViewState next = state_;
      next.snapshot = cached;
      next.isLoading = false;
      next.error.reset();
      setState(std::move(next));
      launch(updateSetAsideCount(cached->deck.id), QStringLiteral("必背题搁置记录"));
    }
    // With a cached deck on screen this refresh is silent; otherwise isLoading stays true until
    // the server answers or fails.
    auto refreshing = refresh(cached.has_value());
    co_await std::move(refreshing);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || gone()) co_return;
  markOffline(failure);
  MustStudyViewState next = state_;
  next.isLoading = false;
  next.isRefreshing = false;
  setState(std::move(next));
}

QCoro::Task<> MustStudyController::refresh(bool silent) {
  if (!repository_ || refreshing_ || gone()) co_return;
  auto alive = guardOf(this);
  auto repository = repository_;
  // No wait lies between the test above and this line, so two callers cannot both pass.
  refreshing_ = true;
  if (!silent) {
    MustStudyViewState next = state_;
    next.isLoading = !state_.snapshot;
    next.isRefreshing = state_.snapshot.has_value();
    next.error.reset();
    setState(std::move(next));
  }
  std::exception_ptr failure;
  try {
    auto loading = repository->refresh();
    MustStudySnapshot snapshot = co_await loading;
    if (!alive) co_return;
    if (!gone()) {
      backOnline();
      MustStudyViewState next = state_;
      next.snapshot = snapshot;
      next.isLoading = false;
      next.isRefreshing = false;
      next.isOffline = false;
      next.error.reset();
      setState(std::move(next));
      launch(updateSetAsideCount(snapshot.deck.id), QStringLiteral("必背题搁置记录"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A destroyed controller must not be touched, not even for the flag; one merely disposed of
  // still has it cleared below.
  if (!alive) co_return;
  if (failure && !gone()) {
    markOffline(failure);
    MustStudyViewState next = state_;
    next.isLoading = false;
    next.isRefreshing = false;
    setState(std::move(next));
  }
  refreshing_ = false;
}

void MustStudyController::markOffline(const std::exception_ptr& error) {
  MustStudyViewState next = state_;
  next.isOffline = true;
  next.error = mustStudyErrorMessage(error);
  setState(std::move(next));
  // An existing ticker is kept, so repeated failures update the message without restarting the
  // interval or adding a second timer.
  if (ticker_) return;
  ticker_ = ref_->read(mustStudyRetryTickerProvider)();
  connect(ticker_.get(), &Ticker::tick, this, [this] {
    if (gone()) {
      ticker_->stop();
      return;
    }
    launch(refresh(true), QStringLiteral("必背题重试"));
  });
  ticker_->start();
}

void MustStudyController::backOnline() {
  if (!ticker_) return;
  ticker_->stop();
  // Others may hold the shared ticker, so it is disconnected before being released; the reset lets
  // the next failure create a new one.
  disconnect(ticker_.get(), nullptr, this, nullptr);
  ticker_.reset();
}

QCoro::Task<> MustStudyController::updateSetAsideCount(QString deckId) {
  auto alive = guardOf(this);
  // The local pointer keeps the repository alive through both waits, and the controller is checked
  // only once because nothing of it is used in between. A count of zero leaves the reason empty,
  // which clears an earlier one.
  auto repository = repository_;
  auto counting = repository->setAsideCount(deckId);
  const int count = co_await counting;
  QString reason;
  if (count > 0) {
    auto asking = repository->setAsideReason(deckId);
    reason = co_await asking;
  }
  if (!alive || gone()) co_return;
  MustStudyViewState next = state_;
  next.setAsideCount = count;
  next.setAsideReason = reason;
  setState(std::move(next));
}

QCoro::Task<> MustStudyController::syncAfterAction(MustStudySnapshot snapshot) {
  auto alive = guardOf(this);
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    auto syncing = repository->sync(std::move(snapshot));
    const std::optional<MustStudySnapshot> result = co_await syncing;
    // No result leaves the state as it is, including the offline mark and its retries.
    if (!alive || gone() || !result) co_return;
    backOnline();
    MustStudyViewState next = state_;
    next.snapshot = result;
    next.isOffline = false;
    next.error.reset();
    setState(std::move(next));
    launch(updateSetAsideCount(result->deck.id), QStringLiteral("必背题搁置记录"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive && !gone()) markOffline(failure);
}

QCoro::Task<bool> MustStudyController::submitAnswer(MustStudyCard card, QString answer, qint64 elapsedMilliseconds) {
  if (!repository_ || !state_.snapshot) co_return false;
  auto alive = guardOf(this);
  auto repository = repository_;
  // A failure here passes to the caller before the state is changed or a sync launched.
  auto applying = repository->applyAttempt(*state_.snapshot, std::move(card), std::move(answer), elapsedMilliseconds);
  const MustStudyAttemptOutcome outcome = co_await applying;
  // The verdict is returned even if the controller went away meanwhile; only the display and the
  // sync are skipped. The sync is launched, not awaited, so the verdict does not wait for the
  // server.
  if (alive && !gone()) {
    MustStudyViewState next = state_;
    next.snapshot = outcome.snapshot;
    setState(std::move(next));
    launch(syncAfterAction(outcome.snapshot), QStringLiteral("必背题同步"));
  }
  co_return outcome.isCorrect;
}

QCoro::Task<> MustStudyController::toggleFavorite(QString cardId) {
  if (!repository_ || !state_.snapshot) co_return;
  auto alive = guardOf(this);
  auto repository = repository_;
  auto applying = repository->toggleFavorite(*state_.snapshot, std::move(cardId));
  const MustStudySnapshot snapshot = co_await applying;
  if (!alive || gone()) co_return;
  // Copied after the wait, so flags changed meanwhile by a refresh or retry are kept and only the
  // snapshot is replaced.
  MustStudyViewState next = state_;
  next.snapshot = snapshot;
  setState(std::move(next));
  launch(syncAfterAction(snapshot), QStringLiteral("必背题同步"));
}

QCoro::Task<> MustStudyController::setCurrentOrder(qint64 order) {
  if (!repository_ || !state_.snapshot) co_return;
  auto alive = guardOf(this);
  auto repository = repository_;
  auto applying = repository->applyState(*state_.snapshot, order);
  const MustStudySnapshot snapshot = co_await applying;
  if (!alive || gone()) co_return;
  MustStudyViewState next = state_;
  next.snapshot = snapshot;
  setState(std::move(next));
  launch(syncAfterAction(snapshot), QStringLiteral("必背题同步"));
}

const state::NotifierProviderFamily<MustStudyController, QString> mustStudyControllerProvider(
    [](state::Ref& ref, const QString& subjectId) {
      // Another user's deck and queue live under another key: a new controller.
      const std::optional<QString> userId = ref.watch(currentUserIdProvider);
      // No user id becomes an empty string, which bootstrap takes as signed out and replaces with
      // the device id or "guest".
      return std::make_shared<MustStudyController>(ref.shared(), subjectId, userId.value_or(QString()));
    },
    QStringLiteral("mustStudyControllerProvider"), /*autoDispose=*/true);

const state::Provider<std::function<std::shared_ptr<Ticker>()>> mustStudyRetryTickerProvider(
    [](state::Ref&) -> std::function<std::shared_ptr<Ticker>()> {
      // The provider yields a factory, because each new offline spell needs its own ticker once
      // backOnline has released the last.
      return [] { return std::make_shared<TimerTicker>(std::chrono::seconds(8)); };
    },
    QStringLiteral("mustStudyRetryTickerProvider"));

}  // namespace pellbrook
