/*
 * Wires the review server's client, the user's figures and the outbox of pending ratings into the
 * app's providers. The figures and the outbox both watch the client's provider, so they work on
 * the same client. Building the outbox waits for the key-value store, then joins client, store and
 * owner through two small functions.
 */
#include "data/areas/srs/srs_providers.h"

#include "core/async/holding.h"
#include "data/api/api_endpoint_config.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Takes the ref as a shared pointer because the coroutine goes on after the provider's function
// has returned.
QCoro::Task<std::shared_ptr<SrsStudyLogOutbox>> makeOutbox(std::shared_ptr<state::Ref> ref) {
  auto api = ref->watch(srsApiServiceProvider);
  // The owner is read at each step, never watched: the logs outlive a sign-in.
  auto owners = ref->read(userDataOwnerProvider);
  // Stays null when opening fails, and the outbox takes a null store to mean memory only, so
  // ratings can still be given and sent.
  std::shared_ptr<KeyValueServiceSqlite> store;
  try {
    auto opening = watchFuture(ref, keyValueServiceProvider);
    store = co_await std::move(opening);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ [SRS] 用户数据库不可用，学习记录只在本次运行中保留: ") + errorText(e));
  }
  SrsStudyLogOutbox::Sender sender = [api](std::vector<SrsStudyLog> logs, QString key) {
    return holding(api, api->submitStudyLogs(std::move(logs), std::move(key)));
  };
  // Asked anew on each call: a user id that is set and not empty wins, otherwise the device id
  // owns the logs.
  SrsStudyLogOutbox::Owner owner = [owners]() -> QCoro::Task<QString> {
    if (owners->userId() && !owners->userId()->isEmpty()) co_return *owners->userId();
    auto asking = SecureStorageService::getDeviceId();
    const QString device = co_await std::move(asking);
    co_return device;
  };
  co_return std::make_shared<SrsStudyLogOutbox>(std::move(sender), std::move(store), std::move(owner));
}

}  // namespace

const state::Provider<std::shared_ptr<SrsApiService>> srsApiServiceProvider(
    [](state::Ref&) { return std::make_shared<SrsApiService>(ApiEndpointConfig::currentBaseUrl()); },
    QStringLiteral("srsApiServiceProvider"));

const state::FutureProvider<SrsUserStats> srsUserStatsProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      auto api = ref.watch(srsApiServiceProvider);
      return holding(api, api->getUserStats());
    },
    QStringLiteral("srsUserStatsProvider"));

const state::FutureProvider<std::shared_ptr<SrsStudyLogOutbox>> srsStudyLogOutboxProvider(
    [](state::Ref& ref) { return makeOutbox(ref.shared()); }, QStringLiteral("srsStudyLogOutboxProvider"));

}  // namespace pellbrook
