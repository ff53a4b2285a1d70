// Opening a 2,000-question practice set from the 50,000-question synthetic
// bank: a practice session from its creation until it publishes its questions
// (questions, options, draft notes; the favourites request meets a closed
// port, so the figure leaves the network out). And continuing such a set from
// its saved record, which a server on 127.0.0.1 gives back (every id, the
// position, the answers given): the same until the session publishes.
#include <benchmark/benchmark.h>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/api_protocol.h"
#include "core/platform/secure_store.h"
#include "core/state/provider.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/favorites/favorite_api_service.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/secure_storage_service.h"
#include "bank_bench_main.h"
#include "notifier_timing.h"
#include "synthetic_bank.h"
#include "task_wait.h"
#include "ui/pages/practice/session/practice_session.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
constexpr int kPracticeSet = 2000;
constexpr int kAnsweredBeforeResume = 200;
const QString kSavedExamId = QStringLiteral("saved-set");

using bench_support::wait;

// The saved record of the practice set: its ids and position as the session
// stores them, the first questions answered.
Json savedRecordOf(const QStringList& ids) {
  Json stored{{"version", "1.0"}, {"questionIds", Json::array()}, {"currentIndex", kAnsweredBeforeResume}};
  for (const QString& id : ids) stored["questionIds"].push_back(toStd(id));
  Json answers = Json::array();
  for (int i = 0; i < kAnsweredBeforeResume; ++i) {
    answers.push_back({{"questionId", toStd(ids[i])}, {"id", "a" + std::to_string(i)}, {"content", "A"},
                       {"result", i % 2}, {"useTime", "2026-01-01T08:00:00"}});
  }
  return Json{{"exam", {{"id", toStd(kSavedExamId)}, {"totalQuestions", ids.size()}, {"questionIds", stored.dump()}}},
              {"answers", answers}};
}

// The bank and its practice set, beside a user database, a client whose
// requests meet a closed port, and one whose requests reach a server that
// gives the set's saved record back.
struct Bank : bench_support::IndexedBank {
  Bank() : IndexedBank(kQuestions, kPracticeSet) {
    user = wait(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")), SqliteDatabase::Mode::ReadWriteCreate,
                                     UserDatabaseBootstrap::prepareSchema));
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    // A sign-in that lasts the run: requests go out without a guest sign-in first.
    const qint64 tenYears = 10LL * 365 * 24 * 3600;
    wait(SecureStorageService::saveAccessToken(protocol::makeJwt(QDateTime::currentSecsSinceEpoch() + tenYears)));
    wait(SecureStorageService::saveRefreshToken(protocol::makeJwt(QDateTime::currentSecsSinceEpoch() + tenYears)));
    wait(SecureStorageService::saveIsGuest(true));
    ApiClient::Options clientOptions;
    clientOptions.baseUrl = QStringLiteral("http://127.0.0.1:1/qlv4");
    client = std::make_unique<ApiClient>(clientOptions);

    server.setRecording(false);
    if (!server.listen(0)) throw std::runtime_error("the record server cannot listen");
    server.route(QStringLiteral("GET"), QStringLiteral("/v1/exams/detail-optimized/:id"),
                 [record = apiserver::ServerReply::ok(savedRecordOf(setIds))](const apiserver::ServerRequest&) {
                   return record;
                 });
    clientOptions.baseUrl = server.baseUrl();
    recordClient = std::make_unique<ApiClient>(clientOptions);
  }

  std::shared_ptr<SqliteDatabase> user;
  std::unique_ptr<ApiClient> client;
  apiserver::ApiHttpServer server;
  std::unique_ptr<ApiClient> recordClient;
};

// Made on first use, removed (with its temporary folder) when the run ends.
std::unique_ptr<Bank> sharedBank;

Bank& bank() {
  if (!sharedBank) sharedBank = std::make_unique<Bank>();
  return *sharedBank;
}

// Each run in a container of its own: the session of `params` (under a new
// session id) from its creation until it publishes its set, opened at
// `expectedIndex`. Practice records go through `recordClient`; the
// favourites request meets the closed port.
void timeOpening(benchmark::State& state, ApiClient* recordClient, PracticeSessionParams params, int expectedIndex) {
  Bank& b = bank();
  ApiClient* client = b.client.get();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    state::Container container({
        state::overrideWithValue(sqliteProvider, b.questions),
        state::overrideWithValue(userSqliteProvider, b.user),
        favoriteApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<FavoriteApiService>(*client); }),
        examApiServiceProvider.overrideWith(
            [recordClient](state::Ref&) { return std::make_shared<ExamApiService>(*recordClient); }),
    });
    params.sessionId = QString::number(++run);
    bench_support::timeUntilLoaded(state, container, practiceSessionProvider(params),
                                   [&state, expectedIndex](const auto& set) {
                                     if (set.questions.size() != kPracticeSet || set.currentIndex != expectedIndex) {
                                       state.SkipWithError("incomplete set");
                                     }
                                   });
    container.dispose();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPracticeSet);
}

void BM_OpenPracticeSet(benchmark::State& state) {
  PracticeSessionParams params;
  params.subjectId = QStringLiteral("s0");
  params.title = QStringLiteral("练习");
  params.questionIds = bank().setIds;
  params.action = QStringLiteral("practice");
  timeOpening(state, bank().client.get(), params, 0);
}
BENCHMARK(BM_OpenPracticeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResumePracticeSet(benchmark::State& state) {
  PracticeSessionParams params;
  params.subjectId = QStringLiteral("s0");
  params.title = QStringLiteral("继续练题");
  params.action = QStringLiteral("practice");
  params.start = SessionStart::ResumeAttempt;
  params.examId = kSavedExamId;
  timeOpening(state, bank().recordClient.get(), params, kAnsweredBeforeResume);
}
BENCHMARK(BM_ResumePracticeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] {
    sharedBank.reset();
  });
}
