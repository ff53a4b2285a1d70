/*
 * Checks who owns a handle by asking the system whether the raw value is still open, not by
 * relying on the wrapper's own state.
 */
#include "scoped_handle.h"

#include <gtest/gtest.h>

namespace pellbrook::updater {
namespace {

// The system may reuse a closed handle's value, so the answer holds only while no new handle has
// been opened since.
bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

TEST(ScopedHandle, ClosesItsHandleOnceWhenReleased) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(isOpen(raw));
  {
    ScopedHandle first(raw);
    ScopedHandle second(std::move(first));
    // The moved-from wrapper must be empty, or both destructors would close the same handle.
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), raw);
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));
}

TEST(ScopedHandle, ResetClosesTheOldHandle) {
  HANDLE first = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle owner(first);
  owner = ScopedHandle(second);
  EXPECT_FALSE(isOpen(first));
  EXPECT_TRUE(isOpen(second));
}

TEST(ScopedHandle, TreatsNullAndInvalidAsNoHandle) {
  EXPECT_FALSE(ScopedHandle().valid());
  // Windows functions report failure in two ways, CreateEventW with null and CreateFileW with
  // INVALID_HANDLE_VALUE, so both must count as empty.
  EXPECT_FALSE(ScopedHandle(INVALID_HANDLE_VALUE).valid());
  EXPECT_FALSE(static_cast<bool>(ScopedHandle(INVALID_HANDLE_VALUE)));
}

}  // namespace
}  // namespace pellbrook::updater
