#pragma once

#include <memory>

#include "data/session/guest_account_upgrade.h"

namespace pellbrook {

// A guest's must-study snapshots, queues and set-aside events, kept under the
// device id, move to the new account's id.
class MustStudyGuestUpgrade final : public GuestAccountUpgrade {
 public:
  explicit MustStudyGuestUpgrade(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}
  QCoro::Task<> moveGuestData(QString deviceId, QString userId) override;

 private:
  std::shared_ptr<state::Ref> ref_;
};

// What the app's bootstrap puts into every container.
state::Override mustStudyGuestUpgradeOverride();

}  // namespace pellbrook
