/*
 * Moves must-study data stored under a device id to an account's id through the cache service, and
 * supplies the override that installs this upgrade in a container.
 */
#include "data/areas/must_study/must_study_guest_upgrade.h"

#include "data/areas/must_study/must_study_cache_service.h"
#include "data/storage/data_service_providers.h"

namespace pellbrook {

QCoro::Task<> MustStudyGuestUpgrade::moveGuestData(QString deviceId, QString userId) {
  // Both ids are needed: one names the source key, the other the target.
  if (deviceId.isEmpty() || userId.isEmpty()) co_return;
  auto opening = state::awaitFuture(ref_->container(), keyValueServiceProvider);
  auto store = co_await std::move(opening);
  MustStudyCacheService cache(store);
  auto moving = cache.moveUserKey(deviceId, userId);
  co_await std::move(moving);
}

state::Override mustStudyGuestUpgradeOverride() {
  return guestAccountUpgradeProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<GuestAccountUpgrade> {
    return std::make_shared<MustStudyGuestUpgrade>(ref.shared());
  });
}

}  // namespace pellbrook
