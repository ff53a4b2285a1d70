/*
 * Fetches the start-up data and keeps the server configuration up to date with it. The notifier
 * starts from its initial values, and load() runs one fetch, hands the body to a promise and then
 * applies it to the state. latestReply() waits on that same promise, so other readers share the
 * request. reload() puts a new promise in place once a fetch has begun.
 */
#include "data/areas/app_config/server_config_providers.h"

#include <QTimer>

#include <optional>

#include <QCoro/QCoroFuture>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/catalogue/init_api_service.h"

namespace pellbrook {

namespace {
// A free coroutine, not a capturing lambda: the fetch function may be copied
// away while the request runs.
QCoro::Task<Json> initDataBody(std::shared_ptr<InitApiService> init) {
  const ApiResponse reply = co_await init->getInitData();
  co_return reply.data;
}
}  // namespace

ServerConfigFetch fetchInitData(std::shared_ptr<InitApiService> init) {
  // The lambda is no coroutine itself; it passes `init` by value, so the coroutine's own frame
  // holds the service.
  return [init] { return initDataBody(init); };
}

const state::Provider<ServerConfigFetch> serverConfigFetchProvider(
    [](state::Ref& ref) {
      return fetchInitData(ref.watch(initApiServiceProvider));
    },
    QStringLiteral("serverConfigFetchProvider"));

const state::NotifierProvider<ServerConfigNotifier> serverConfigProvider(
    [](state::Ref& ref) { return std::make_shared<ServerConfigNotifier>(ref.read(serverConfigFetchProvider)); },
    QStringLiteral("serverConfigProvider"));

namespace {

std::shared_ptr<QPromise<Json>> startedReply() {
  auto reply = std::make_shared<QPromise<Json>>();
  // A promise has to be started before it can take a result.
  reply->start();
  return reply;
}

}  // namespace

ServerConfigNotifier::ServerConfigNotifier(ServerConfigFetch fetch, ServerConfig initial)
    : fetch_(std::move(fetch)), state_(std::move(initial)) {
  latest_ = startedReply();
  // Waiting for the event loop lets the creator connect to changed() first; `this` as context
  // drops the call if the notifier is destroyed before.
  QTimer::singleShot(0, this, [this] { fetchOnce(); });
}

void ServerConfigNotifier::fetchOnce() {
  if (fetched_) return;
  fetched_ = true;
  launch(load(latest_), QStringLiteral("读取服务器配置"));
}

ServerConfigNotifier::~ServerConfigNotifier() {
  // Whoever still waits for the reply learns that none comes.
  if (latest_->future().isFinished()) return;
  latest_->setException(std::make_exception_ptr(AppError(QStringLiteral("server configuration gone"))));
  latest_->finish();
}

void ServerConfigNotifier::reload() {
  // The first fetch not begun yet is the fresh one.
  if (fetched_) latest_ = startedReply();
  // Lets fetchOnce() pass its guard. If the constructor's timer is still due, it then finds
  // fetched_ set and does nothing.
  fetched_ = false;
  fetchOnce();
}

QCoro::Task<Json> ServerConfigNotifier::latestReply() {
  // Held locally, so a reload() during the wait leaves this caller on the reply it asked for.
  QFuture<Json> reply = latest_->future();
  co_return co_await reply;
}

void ServerConfigNotifier::applyReply(const Json& body) {
  if (!succeeded(body)) return;
  // Lives outside the lambda because `field` returns a reference to it when a key is missing.
  const Json none;
  auto field = [&](const char* key) -> const Json& {
    const auto it = body.find(key);
    return it == body.end() ? none : *it;
  };
  ServerConfig next = state_.copyWith(
      server_config_parsers::parseExamCountdown(field("djsDay"), state_.examCountdown),
      server_config_parsers::parseBool(field("showHideInfo"), state_.showsVideoAndReviewRewards),
      server_config_parsers::parseSubjectIds(field("useChapterV2Subjectids"), state_.chapterTreeSubjectIds));
  // An equal configuration emits nothing, so listeners are not woken by a repeated reply.
  if (next == state_) return;
  state_ = std::move(next);
  emit changed();
}

// Takes the promise as a parameter because reload() may replace latest_ meanwhile; each load ends
// the promise it was given.
QCoro::Task<> ServerConfigNotifier::load(std::shared_ptr<QPromise<Json>> reply) {
  auto alive = guardOf(this);
  // A copy keeps the callable alive during the await even if the notifier is destroyed.
  auto fetch = fetch_;
  std::optional<Json> body;
  try {
    if (!fetch) throw AppError(QStringLiteral("no start-up data fetch"));
    body = co_await fetch();
    reply->addResult(*body);
  } catch (...) {
    // A failed fetch keeps the current values; nothing is logged or shown.
    reply->setException(std::current_exception());
  }
  reply->finish();
  // The promise is settled either way; the state is touched only if the notifier still exists.
  if (alive && body) applyReply(*body);
}

}  // namespace pellbrook
