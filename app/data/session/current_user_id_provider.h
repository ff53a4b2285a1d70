#pragma once

#include <QString>

#include <optional>

#include "core/state/provider.h"
#include "data/session/current_user_provider.h"

namespace pellbrook {

// The signed-in user's id, none when signed out: for state that belongs to one
// account and must start over when another signs in.
inline const state::Provider<std::optional<QString>> currentUserIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
      const auto& user = ref.watch(currentUserProvider)->state();
      if (!user) return std::nullopt;
      return user->id;
    },
    QStringLiteral("currentUserIdProvider"));

}  // namespace pellbrook
