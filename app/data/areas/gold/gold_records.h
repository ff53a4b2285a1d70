#pragma once

namespace pellbrook {

// The answer to a reward claim. `awarded` false with a yes from the server:
// the reward was already given (today's online reward, for instance).
struct GoldRewardResult {
  bool awarded = false;

  bool operator==(const GoldRewardResult&) const = default;
};

}  // namespace pellbrook
