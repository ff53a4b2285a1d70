#pragma once

#include <QString>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// What a guest kept on this machine under the device id and takes along when
// the guest session becomes an account (a phone binding). The signed-in
// holder calls it after the account is known and before it commits the user,
// so whatever is built for the new user finds the data already moved.
class GuestAccountUpgrade {
 public:
  virtual ~GuestAccountUpgrade() = default;
  virtual QCoro::Task<> moveGuestData(QString deviceId, QString userId) = 0;
};

class NoGuestAccountUpgrade final : public GuestAccountUpgrade {
 public:
  QCoro::Task<> moveGuestData(QString, QString) override { co_return; }
};

// The features that keep guest data are above the session: the app's
// bootstrap puts their mover here in every container it makes; any other
// container moves nothing.
inline const state::Provider<std::shared_ptr<GuestAccountUpgrade>> guestAccountUpgradeProvider(
    [](state::Ref&) -> std::shared_ptr<GuestAccountUpgrade> { return std::make_shared<NoGuestAccountUpgrade>(); },
    QStringLiteral("guestAccountUpgradeProvider"));

}  // namespace pellbrook
