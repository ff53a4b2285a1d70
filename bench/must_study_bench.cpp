// One must-study answer as the learner gives it: its turn in the chain, the
// event appended to a queue of 1,000 waiting events, the progress worked out
// and the 100-card snapshot stored. Beside it, the floor: the same key-value
// rows read and written as raw texts (the queue read and written back, the
// snapshot written), with no parsing, checking or learning rule.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "data/areas/must_study/must_study_repository.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "task_wait.h"
#include "utils/log_utils.h"
#include "../tests/support/must_study_decks.h"

namespace {

using namespace pellbrook;

constexpr int kCards = 100;
constexpr int kQueued = 1000;

struct Store {
  QTemporaryDir dir;
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<KeyValueServiceSqlite> kv;
  std::shared_ptr<MustStudyCacheService> cache;
  MustStudySnapshot deck = test::mustStudyDeck(kCards);

  Store() {
    db = bench_support::wait(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                                  SqliteDatabase::Mode::ReadWriteCreate,
                                                  UserDatabaseBootstrap::prepareSchema));
    kv = std::make_shared<KeyValueServiceSqlite>(db);
    cache = std::make_shared<MustStudyCacheService>(kv);
  }
  ~Store() { db->close(); }
  // The deck stored with a full queue, as after a long time offline.
  void reset() {
    std::vector<MustStudyOfflineEvent> events;
    for (int i = 0; i < kQueued; ++i) {
      events.push_back(test::mustStudyAnswer(QStringLiteral("e%1").arg(i), QStringLiteral("c%1").arg(i % kCards + 1)));
    }
    bench_support::wait(cache->saveSnapshot("u1", "sub-1", deck));
    bench_support::wait(cache->saveEvents("u1", "deck-1", events));
  }
};

Store* store = nullptr;

void BM_AnswerFloor(benchmark::State& state) {
  store->reset();
  const QString queueKey = MustStudyCacheService::eventsKey("u1", "deck-1");
  const QString snapshotKey = MustStudyCacheService::snapshotKey("u1", "sub-1");
  const QString snapshotText = toQString(store->deck.toJson().dump());
  const QString eventText = toQString(test::mustStudyAnswer("new").toJson().dump());
  for (auto _ : state) {
    QString queue = bench_support::wait(store->kv->getValue(queueKey));
    queue.chop(1);
    queue += QLatin1Char(',') + eventText + QLatin1Char(']');
    bench_support::wait(store->kv->insertOrUpdate(queueKey, queue));
    bench_support::wait(store->kv->insertOrUpdate(snapshotKey, snapshotText));
    state.PauseTiming();
    store->reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AnswerFloor)->Unit(benchmark::kMillisecond);

void BM_Answer(benchmark::State& state) {
  store->reset();
  auto repository = std::make_shared<MustStudyRepository>("sub-1", "u1", nullptr, store->cache);
  for (auto _ : state) {
    const auto outcome = bench_support::wait(repository->applyAttempt(store->deck, store->deck.cards[7], "A", 1000));
    benchmark::DoNotOptimize(outcome.isCorrect);
    state.PauseTiming();
    store->reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Answer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pellbrook::LogUtils::setSinkForTesting([](const QString&) {});  // keep the report readable
  {
    Store kept;
    store = &kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store = nullptr;
  }
  return 0;
}
