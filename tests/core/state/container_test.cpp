/*
 * Exercises a container that builds values from provider recipes, caches them, and rebuilds them
 * after an invalidation. The providers hold the recipes while the built values live in a
 * Container, so a test that makes its own container starts with nothing built. Recipes at
 * namespace scope report through global counters, and a test tells a cached value from a rebuild
 * by comparing those counts before and after a read. Calls to watch inside a recipe form the
 * dependency chain along which invalidation, disposal and cycle errors travel. The async and
 * auto-dispose tests also need the Qt event loop to turn, which they get from waitFor, qWait or
 * drainEvents.
 */
#include "core/state/provider.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "support/wait.h"

using namespace pellbrook::state;

namespace {

// Several passes, so that work posted by an event handled in one pass still gets its turn in a
// later one.
void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Recipes count their builds so tests can tell a cached value from a rebuild.
struct Counters {
  int source = 0;
  int doubled = 0;
};
// Global because the recipes below are lambdas without captures. The fixture zeroes it before each
// test.
Counters counters;
// Read at the moment sourceProvider is built. Changing it leaves a cached value as it is until
// that value is invalidated or refreshed.
int sourceValue = 1;

const Provider<int> sourceProvider([](Ref&) {
  ++counters.source;
  return sourceValue;
}, "sourceProvider");

// The watch both fetches the source and records the dependency, so invalidating sourceProvider
// also makes this value stale.
const Provider<int> doubledProvider([](Ref& ref) {
  ++counters.doubled;
  return ref.watch(sourceProvider) * 2;
}, "doubledProvider");

class ContainerTest : public ::testing::Test {
 protected:
  // The globals outlive a single test, so without this reset the expected counts would depend on
  // which tests ran before.
  void SetUp() override {
    counters = {};
    sourceValue = 1;
  }
};

TEST_F(ContainerTest, BuildsLazilyOnceAndCaches) {
  Container c;
  // Constructing the container runs no recipe; the first read does.
  EXPECT_EQ(counters.source, 0);
  EXPECT_FALSE(c.exists(sourceProvider));
  EXPECT_EQ(c.read(sourceProvider), 1);
  EXPECT_EQ(c.read(sourceProvider), 1);
  EXPECT_EQ(counters.source, 1);
  EXPECT_TRUE(c.exists(sourceProvider));
}

TEST_F(ContainerTest, InvalidatingADependencyRebuildsWhatWatchedIt) {
  Container c;
  EXPECT_EQ(c.read(doubledProvider), 2);
  sourceValue = 5;
  // Only the source is named here, yet the next read gives 5 * 2 = 10: the stale mark has
  // travelled to doubledProvider, and both recipes run a second time.
  c.invalidate(sourceProvider);
  EXPECT_EQ(c.read(doubledProvider), 10);
  EXPECT_EQ(counters.source, 2);
  EXPECT_EQ(counters.doubled, 2);

  // Invalidating the dependent alone leaves the dependency cached.
  c.invalidate(doubledProvider);
  EXPECT_EQ(c.read(doubledProvider), 10);
  EXPECT_EQ(counters.source, 2);
  EXPECT_EQ(counters.doubled, 3);
}

TEST_F(ContainerTest, ListenersOfADependentHearTheRebuiltValueAtOnce) {
  Container c;
  std::vector<int> heard;
  // The final true delivers the current value on subscribing, which is why heard starts with 1 * 2
  // = 2.
  auto sub = c.listen(doubledProvider, [&](int v) { heard.push_back(v); }, true);
  sourceValue = 3;
  // The rebuild and the callback happen inside this call: 3 * 2 = 6 is heard with no read and no
  // event loop pass in between.
  c.invalidate(sourceProvider);
  EXPECT_EQ(heard, (std::vector<int>{2, 6}));
  // Rebuilt eagerly because someone listens, before any read.
  EXPECT_EQ(counters.doubled, 2);

  // With the one listener gone, the next invalidation neither calls back nor rebuilds, so both
  // counts stay at 2.
  sub.close();
  sourceValue = 4;
  c.invalidate(sourceProvider);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(counters.doubled, 2) << "nobody listens: the rebuild waits for the next read";
}

TEST_F(ContainerTest, RefreshReturnsTheNewValue) {
  Container c;
  EXPECT_EQ(c.read(sourceProvider), 1);
  sourceValue = 9;
  // A plain read would still return the cached 1 here; refresh rebuilds first and hands back the
  // result.
  EXPECT_EQ(c.refresh(sourceProvider), 9);
}

TEST_F(ContainerTest, OverridesReplaceTheRecipe) {
  // doubledProvider keeps its own recipe but watches the source through this container, so it sees
  // 21 and gives 42, and the source recipe never runs.
  Container c({overrideWithValue(sourceProvider, 21)});
  EXPECT_EQ(c.read(doubledProvider), 42);
  EXPECT_EQ(counters.source, 0);

  // The other form of override supplies a recipe instead of a value. Overrides belong to one
  // container, so the 21 above does not reach this one and the result is 7 * 2 = 14.
  Container other({sourceProvider.overrideWith([](Ref&) { return 7; })});
  EXPECT_EQ(other.read(doubledProvider), 14);
}

TEST_F(ContainerTest, OverrideOnlyProviderFailsWithoutItsOverride) {
  static const auto injected = overrideOnlyProvider<QString>("injectedProvider");
  Container bare;
  // The missing override shows up on the read, not when the container is constructed.
  EXPECT_THROW(bare.read(injected), std::logic_error);
  Container c({overrideWithValue(injected, QStringLiteral("prefs"))});
  EXPECT_EQ(c.read(injected), QStringLiteral("prefs"));
}

// Serves as a family key, so equality and hash must agree: equal parameters have to give equal
// hashes.
struct Params {
  QString subject;
  QStringList ids;
  bool operator==(const Params&) const = default;
  // Joining keeps the order of the ids, so a,b and b,a are hashed as different texts. The lists
  // {"a,b"} and {"a", "b"} do share a hash, and operator== tells those apart.
  std::size_t hash() const { return qHash(subject) ^ qHash(ids.join(QLatin1Char(','))); }
};

// Not part of Counters, so SetUp leaves it alone and a test that checks it must zero it first.
int familyBuilds = 0;
const ProviderFamily<QString, Params> describeFamily(
    [](Ref&, const Params& p) {
      ++familyBuilds;
      return p.subject + QLatin1Char(':') + p.ids.join(QLatin1Char(','));
    },
    "describeFamily");

TEST_F(ContainerTest, FamiliesAreKeyedByValue) {
  familyBuilds = 0;
  Container c;
  EXPECT_EQ(c.read(describeFamily({"s1", {"a", "b"}})), "s1:a,b");
  // This is a newly made Params object, so a cache hit here can come only from comparing its
  // contents.
  EXPECT_EQ(c.read(describeFamily({"s1", {"a", "b"}})), "s1:a,b");
  EXPECT_EQ(familyBuilds, 1) << "equal arguments share one value";
  EXPECT_EQ(c.read(describeFamily({"s1", {"b", "a"}})), "s1:b,a");
  EXPECT_EQ(c.read(describeFamily({"s2", {"a", "b"}})), "s2:a,b");
  // Three distinct keys have been read: s1 with a,b, s1 with b,a, and s2 with a,b.
  EXPECT_EQ(familyBuilds, 3);

  // One more build takes the count from 3 to 4; the read of s2 below is served from the cache.
  c.invalidate(describeFamily({"s1", {"a", "b"}}));
  c.read(describeFamily({"s1", {"a", "b"}}));
  c.read(describeFamily({"s2", {"a", "b"}}));
  EXPECT_EQ(familyBuilds, 4) << "only the invalidated member rebuilds";
}

TEST_F(ContainerTest, InvalidatingAFamilyRebuildsEveryMemberAndNothingElse) {
  familyBuilds = 0;
  Container c;
  c.read(describeFamily({"s1", {}}));
  c.read(describeFamily({"s2", {}}));
  // Read as a control: it belongs to no family, so its count must not move when the family is
  // invalidated.
  c.read(sourceProvider);
  ASSERT_EQ(familyBuilds, 2);
  ASSERT_EQ(counters.source, 1);

  c.invalidateFamily(describeFamily);
  c.read(describeFamily({"s1", {}}));
  c.read(describeFamily({"s2", {}}));
  c.read(sourceProvider);
  EXPECT_EQ(familyBuilds, 4) << "both members are built again";
  EXPECT_EQ(counters.source, 1) << "a provider of no family is left as it is";
}

TEST_F(ContainerTest, FamilyOverrideAppliesToEveryMember) {
  Container c({describeFamily.overrideWith(
      [](Ref&, const Params& p) { return QStringLiteral("fake ") + p.subject; })});
  EXPECT_EQ(c.read(describeFamily({"x", {}})), "fake x");
  EXPECT_EQ(c.read(describeFamily({"y", {}})), "fake y");
}

TEST_F(ContainerTest, DisposesInReverseCreationOrder) {
  // Declared before the container because the dispose callbacks write to it through a reference.
  std::vector<QString> log;
  const Provider<int> a([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("a"); });
    return 1;
  });
  const Provider<int> b([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("b"); });
    return ref.watch(a) + 1;
  });
  const Provider<int> c3([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("c"); });
    return ref.watch(b) + 1;
  });
  auto container = std::make_unique<Container>();
  // Reading c3 starts its recipe first, but the nested watches make a finish first, then b, then
  // c3, giving 1 + 1 + 1 = 3. Disposal goes the other way, so a dependent's callback runs while
  // what it watched is still undisposed.
  EXPECT_EQ(container->read(c3), 3);
  container->dispose();
  EXPECT_EQ(log, (std::vector<QString>{"c", "b", "a"}));
  EXPECT_TRUE(container->isDisposed());
  EXPECT_THROW(container->read(a), DisposedError);
}

TEST_F(ContainerTest, InvalidationRunsDisposeCallbacksOfTheChain) {
  std::vector<QString> log;
  const Provider<int> a([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("a"); });
    return 1;
  });
  const Provider<int> b([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("b"); });
    return ref.watch(a);
  });
  Container c;
  c.read(b);
  // The callbacks run inside this call, with the invalidated provider ahead of its watcher. That
  // is the opposite of the order used when a whole container is disposed.
  c.invalidate(a);
  EXPECT_EQ(log, (std::vector<QString>{"a", "b"}));
}

TEST_F(ContainerTest, ARecipeErrorIsRethrownAndRetriedAfterInvalidation) {
  bool fail = true;
  const Provider<int> flaky([&](Ref&) {
    if (fail) throw std::runtime_error("boom");
    return 5;
  });
  Container c;
  EXPECT_THROW(c.read(flaky), std::runtime_error);
  EXPECT_THROW(c.read(flaky), std::runtime_error) << "the error is kept, not rebuilt per read";
  // Cleared before the invalidation, so that the rebuild caused by the next read takes the path
  // that returns 5.
  fail = false;
  c.invalidate(flaky);
  EXPECT_EQ(c.read(flaky), 5);
}

// Declared ahead because the two recipes name each other. Neither lambda runs before a read, and
// by then both providers have been constructed.
extern const Provider<int> cycleB;
const Provider<int> cycleA([](Ref& ref) { return ref.watch(cycleB); }, "cycleA");
const Provider<int> cycleB([](Ref& ref) { return ref.watch(cycleA); }, "cycleB");

TEST_F(ContainerTest, ACycleIsReportedNotOverflowed) {
  Container c;
  // Building cycleA watches cycleB, which watches cycleA again while it is still being built; the
  // error replaces endless recursion.
  EXPECT_THROW(c.read(cycleA), CircularDependencyError);
}

TEST_F(ContainerTest, ARefUsedAfterDisposalThrows) {
  std::shared_ptr<Ref> kept;
  const Provider<int> keeper([&](Ref& ref) {
    // Holding the shared pointer keeps the Ref object alive past its build, so it can still be
    // questioned after the invalidation.
    kept = ref.shared();
    return 1;
  });
  Container c;
  c.read(keeper);
  EXPECT_TRUE(kept->mounted());
  c.invalidate(keeper);
  EXPECT_FALSE(kept->mounted());
  // The container itself is still usable; it is the Ref of the invalidated build that refuses the
  // read.
  EXPECT_THROW(kept->read(sourceProvider), DisposedError);
}

// --- async providers ---------------------------------------------------------

TEST_F(ContainerTest, FutureProviderGoesFromLoadingToData) {
  const FutureProvider<QString> slow([](Ref&) -> QCoro::Task<QString> {
    // The suspension here is what lets the first read below see a loading value.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return QStringLiteral("ready");
  });
  Container c;
  EXPECT_TRUE(c.read(slow).isLoading());
  std::vector<QString> heard;
  // Subscribed without the immediate flag, and the filter skips values that carry no data, so
  // exactly one entry is expected.
  auto sub = c.listen(slow, [&](const AsyncValue<QString>& v) {
    if (v.hasData()) heard.push_back(v.value());
  });
  EXPECT_EQ(pellbrook::test::waitFor(awaitFuture(c, slow)), "ready");
  EXPECT_TRUE(c.read(slow).hasData());
  EXPECT_EQ(heard, (std::vector<QString>{"ready"}));
}

TEST_F(ContainerTest, FutureProviderErrorIsAnErrorValue) {
  const FutureProvider<int> failing([](Ref&) -> QCoro::Task<int> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw pellbrook::ServiceError(QStringLiteral("加载失败"));
  });
  Container c;
  // The awaiting caller gets the original exception type, while a read of the same provider
  // returns the error as a value without throwing.
  EXPECT_THROW(pellbrook::test::waitFor(awaitFuture(c, failing)), pellbrook::ServiceError);
  auto v = c.read(failing);
  ASSERT_TRUE(v.hasError());
  EXPECT_EQ(v.errorText(), "Exception: 加载失败");
}

TEST_F(ContainerTest, AStaleAsyncResultIsDroppedAfterInvalidation) {
  int run = 0;
  const FutureProvider<int> counter([&](Ref&) -> QCoro::Task<int> {
    // Copied before the suspension, because run has already become 2 by the time the first run
    // resumes.
    const int mine = ++run;
    co_await QCoro::sleepFor(std::chrono::milliseconds(mine == 1 ? 30 : 1));
    co_return mine;
  });
  Container c;
  c.read(counter);     // run 1, slow
  c.invalidate(counter);
  // Run 2 sleeps 1 ms against 30 ms for run 1, so it finishes first and the older result arrives
  // late.
  EXPECT_EQ(pellbrook::test::waitFor(awaitFuture(c, counter)), 2);
  QTest::qWait(50);    // run 1 finishes now and must not overwrite
  EXPECT_EQ(c.read(counter).value(), 2);
}

TEST_F(ContainerTest, AwaitingADisposedContainerFails) {
  const FutureProvider<int> never([](Ref&) -> QCoro::Task<int> {
    // Far longer than the test should take, so the wait below can end in time only through the
    // disposal.
    co_await QCoro::sleepFor(std::chrono::seconds(30));
    co_return 1;
  });
  auto c = std::make_unique<Container>();
  auto task = awaitFuture(*c, never);
  // Fires while waitFor is running the event loop, so the container is disposed with the await
  // still pending.
  QTimer::singleShot(5, [&] { c->dispose(); });
  EXPECT_THROW(pellbrook::test::waitFor(std::move(task)), DisposedError);
}

// --- notifiers -----------------------------------------------------------------

class CounterNotifier : public QObject {
  Q_OBJECT
 public:
  int state() const { return state_; }
  void increment() {
    // The state changes before the signal goes out, so a watcher rebuilt by the signal reads the
    // new number.
    ++state_;
    emit changed();
  }
 signals:
  // The body comes from moc. Because the class is declared in a source file, the moc output has to
  // be included at the end of it.
  void changed();

 private:
  int state_ = 0;
};

const NotifierProvider<CounterNotifier> counterProvider(
    [](Ref&) { return std::make_shared<CounterNotifier>(); }, "counterProvider");
int labelBuilds = 0;
const Provider<QString> labelProvider([](Ref& ref) {
  ++labelBuilds;
  return QString::number(ref.watch(counterProvider)->state());
});

TEST_F(ContainerTest, ANotifierChangeRebuildsWatchersAndTellsListeners) {
  labelBuilds = 0;
  Container c;
  std::vector<QString> labels;
  // There is no immediate flag, so the first label "0" is built but not heard.
  auto sub = c.listen(labelProvider, [&](const QString& s) { labels.push_back(s); });
  int notifierEvents = 0;
  auto sub2 = c.listen(counterProvider, [&](const std::shared_ptr<CounterNotifier>&) {
    ++notifierEvents;
  });
  auto notifier = c.read(counterProvider);
  notifier->increment();
  notifier->increment();
  EXPECT_EQ(labels, (std::vector<QString>{"1", "2"}));
  EXPECT_EQ(notifierEvents, 2);
  EXPECT_EQ(c.read(counterProvider), notifier) << "a change keeps the notifier";
  // One build for the subscription and one for each of the two increments.
  EXPECT_EQ(labelBuilds, 3);
}

// --- auto-dispose --------------------------------------------------------------

TEST_F(ContainerTest, AutoDisposeReleasesOnceNobodyListens) {
  // Declared before the container, since dispose callbacks may still increment it while the
  // container is being destroyed.
  int disposed = 0;
  const ProviderFamily<int, int> session(
      [&](Ref& ref, const int& id) {
        ref.onDispose([&] { ++disposed; });
        return id * 10;
      },
      "session", /*autoDispose=*/true);
  Container c;
  {
    // The inner scope ends this subscription through its destructor, leaving session(1) without a
    // listener.
    auto sub = c.listen(session(1), [](int) {});
    drainEvents();
    EXPECT_TRUE(c.exists(session(1))) << "kept while listened";
    EXPECT_EQ(disposed, 0);
  }
  drainEvents();
  EXPECT_FALSE(c.exists(session(1)));
  EXPECT_EQ(disposed, 1);

  // A dependent keeps an auto-dispose provider alive too.
  const Provider<int> user([&](Ref& ref) { return ref.watch(session(2)) + 1; });
  // Nobody listens to session(2) directly; it stays because user watches it, and user gives 2 * 10
  // + 1 = 21.
  auto sub = c.listen(user, [](int) {});
  drainEvents();
  EXPECT_TRUE(c.exists(session(2)));
  EXPECT_EQ(c.read(user), 21);
}

TEST_F(ContainerTest, ASubscriptionOutlivingItsContainerIsHarmless) {
  // Declared outside the inner block so that it is still there after the container is destroyed.
  Subscription sub;
  {
    Container c;
    sub = c.listen(sourceProvider, [](int) {});
    EXPECT_TRUE(sub.active());
  }
  EXPECT_FALSE(sub.active());
  // Closing a subscription that is already inactive must do nothing, and the same holds for its
  // destructor afterwards.
  sub.close();
}

}  // namespace

#include "container_test.moc"
