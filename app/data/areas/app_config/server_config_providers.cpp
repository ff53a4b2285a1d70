#include "data/areas/app_config/server_config_providers.h"

#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"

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
  return [init] { return initDataBody(init); };
}

const state::Provider<ServerConfigFetch> serverConfigFetchProvider(
    [](state::Ref&) {
      // The aggregate lives for the whole process; the pointer does not own it.
      return fetchInitData(std::shared_ptr<InitApiService>(&apiService().init, [](InitApiService*) {}));
    },
    QStringLiteral("serverConfigFetchProvider"));

const state::NotifierProvider<ServerConfigNotifier> serverConfigProvider(
    [](state::Ref& ref) { return std::make_shared<ServerConfigNotifier>(ref.read(serverConfigFetchProvider)); },
    QStringLiteral("serverConfigProvider"));

ServerConfigNotifier::ServerConfigNotifier(ServerConfigFetch fetch, ServerConfig initial)
    : fetch_(std::move(fetch)), state_(std::move(initial)) {
  QTimer::singleShot(0, this, [this] { launch(load(), QStringLiteral("读取服务器配置")); });
}

void ServerConfigNotifier::applyReply(const Json& body) {
  if (!succeeded(body)) return;
  const Json none;
  auto field = [&](const char* key) -> const Json& {
    const auto it = body.find(key);
    return it == body.end() ? none : *it;
  };
  ServerConfig next = state_.copyWith(
      server_config_parsers::parseExamCountdown(field("djsDay"), state_.examCountdown),
      server_config_parsers::parseBool(field("showHideInfo"), state_.showsVideoAndReviewRewards),
      server_config_parsers::parseSubjectIds(field("useChapterV2Subjectids"), state_.chapterTreeSubjectIds));
  if (next == state_) return;
  state_ = std::move(next);
  emit changed();
}

QCoro::Task<> ServerConfigNotifier::load() {
  if (!fetch_) co_return;
  auto alive = guardOf(this);
  try {
    auto fetch = fetch_;
    Json body = co_await fetch();
    if (!alive) co_return;
    applyReply(body);
  } catch (...) {
    // A failed fetch keeps the current values; nothing is logged or shown.
  }
}

}  // namespace pellbrook
