// Opening a 2,000-question practice set from the 50,000-question synthetic
// bank: a practice session from its creation until it publishes its questions
// (questions, options, draft notes; the favourites request meets a closed
// port, so the figure leaves the network out).
#include <benchmark/benchmark.h>

#include "core/platform/secure_store.h"
#include "core/state/provider.h"
#include "data/api/services/api_service.h"
#include "data/providers/sqlite_provider.h"
#include "data/services/database/user_database_bootstrap.h"
#include "data/services/secure_storage_service.h"
#include "bank_bench_main.h"
#include "notifier_timing.h"
#include "synthetic_bank.h"
#include "task_wait.h"
#include "ui/pages/practice/session/practice_session.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
constexpr int kPracticeSet = 2000;

using bench_support::wait;

// The bank and its practice set, beside a user database and a client whose
// requests meet a closed port.
struct Bank : bench_support::IndexedBank {
  Bank() : IndexedBank(kQuestions, kPracticeSet) {
    user = wait(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")), SqliteDatabase::Mode::ReadWriteCreate,
                                     UserDatabaseBootstrap::prepareSchema));
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    ApiClient::Options clientOptions;
    clientOptions.baseUrl = QStringLiteral("http://127.0.0.1:1/qlv4");
    client = std::make_unique<ApiClient>(clientOptions);
  }

  std::shared_ptr<SqliteDatabase> user;
  std::unique_ptr<ApiClient> client;
};

// Made on first use, removed (with its temporary folder) when the run ends.
std::unique_ptr<Bank> sharedBank;

Bank& bank() {
  if (!sharedBank) sharedBank = std::make_unique<Bank>();
  return *sharedBank;
}

void BM_OpenPracticeSet(benchmark::State& state) {
  Bank& b = bank();
  ApiClient* client = b.client.get();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    state::Container container({
        state::overrideWithValue(sqliteProvider, b.questions),
        state::overrideWithValue(userSqliteProvider, b.user),
        favoriteApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<FavoriteApiService>(*client); }),
        examApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<ExamApiService>(*client); }),
    });
    PracticeSessionParams params;
    params.subjectId = QStringLiteral("s0");
    params.title = QStringLiteral("练习");
    params.questionIds = b.setIds;
    params.action = QStringLiteral("practice");
    params.sessionId = QString::number(++run);
    bench_support::timeUntilLoaded(state, container, practiceSessionProvider(params), [&state](const auto& set) {
      if (set.questions.size() != kPracticeSet) state.SkipWithError("incomplete set");
    });
    container.dispose();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPracticeSet);
}
BENCHMARK(BM_OpenPracticeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] {
    sharedBank.reset();
  });
}
