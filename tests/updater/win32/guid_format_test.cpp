/*
 * Compares formatGuidText with the system's own text for ten freshly generated GUIDs.
 */
#include <objbase.h>

#include <gtest/gtest.h>

#include "guid.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

TEST(FormatGuidText, MatchesTheSystemGuidString) {
  for (int i = 0; i < 10; ++i) {
    GUID generated{};
    ASSERT_EQ(::CoCreateGuid(&generated), S_OK);
    wchar_t systemText[39] = {};
    // 39 is 32 hex digits, four hyphens, two braces and the closing null, which the returned count
    // includes.
    ASSERT_EQ(::StringFromGUID2(generated, systemText, 39), 39);
    Guid guid{generated.Data1, generated.Data2, generated.Data3, {}};
    for (int b = 0; b < 8; ++b) guid.data4[b] = generated.Data4[b];
    EXPECT_EQ(formatGuidText(guid), fromWide(systemText));
  }
}

}  // namespace
}  // namespace pellbrook::updater
