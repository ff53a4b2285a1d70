/*
 * Checks that the auth state is reset exactly once after an expired session, whether the clearing
 * task finishes or throws.
 */
#include "data/session/forced_logout_cleanup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/wait.h"

namespace pellbrook {
namespace {

TEST(ExpiredSessionCleanup, ResetsTheAuthStateAlsoWhenClearingFails) {
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& c : {Case{"cleared", false}, Case{"clearing failed", true}}) {
    SCOPED_TRACE(c.name);
    int resets = 0;
    // fails is a parameter, not a capture: the coroutine frame copies parameters, but captures die
    // with the temporary lambda.
    auto invalidation = [](bool fails) -> QCoro::Task<> {
      if (fails) throw std::runtime_error("store locked");
      co_return;
    }(c.fails);
    test::waitFor(finishExpiredSessionCleanup(std::move(invalidation), [&] { ++resets; }));
    EXPECT_EQ(resets, 1);
  }
}

}  // namespace
}  // namespace pellbrook
