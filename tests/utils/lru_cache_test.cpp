/*
 * Checks which entry a cache of capacity three drops, and how reads, replacements and removals
 * change the order that keys() lists from least to most recently used.
 */
#include "utils/lru_cache.h"

#include <QString>
#include <gtest/gtest.h>

namespace pellbrook {
namespace {

using Keys = std::vector<QString>;

TEST(LruCacheTest, EvictsTheLeastRecentlyUsedAfterAnInsertion) {
  LruCache<QString, int> cache(3);
  cache.put(QStringLiteral("a"), 1);
  cache.put(QStringLiteral("b"), 2);
  cache.put(QStringLiteral("c"), 3);
  ASSERT_EQ(cache.get(QStringLiteral("a")), 1);  // a read makes "a" the most recent
  // The read left the order b, c, a; a fourth entry exceeds the capacity and pushes out b, the
  // front one.
  cache.put(QStringLiteral("d"), 4);
  EXPECT_EQ(cache.keys(), (Keys{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));
  EXPECT_FALSE(cache.contains(QStringLiteral("b")));
}

TEST(LruCacheTest, ReplacingMovesToTheRecentEndAndPeekLeavesTheOrder) {
  LruCache<QString, int> cache(3);
  cache.put(QStringLiteral("a"), 1);
  cache.put(QStringLiteral("b"), 2);
  cache.put(QStringLiteral("a"), 10);
  EXPECT_EQ(cache.keys(), (Keys{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(cache.peek(QStringLiteral("b")), 2);
  // Had peek counted as a use, "b" would have moved behind "a".
  EXPECT_EQ(cache.keys().front(), QStringLiteral("b"));
  EXPECT_EQ(cache.get(QStringLiteral("a")), 10);
  EXPECT_EQ(cache.get(QStringLiteral("missing")), std::nullopt);
  cache.remove(QStringLiteral("a"));
  EXPECT_EQ(cache.keys(), (Keys{QStringLiteral("b")}));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace pellbrook
