// A mock exam on the 50,000-question synthetic bank (10,000 questions a
// subject, 85 % of them choice questions): a new paper from the creation of
// its session until it publishes its questions (the subject's rows read, the
// paper drawn, the options of its 70 questions read in one query), beside
// the floor of reading the subject's rows alone; and a saved paper's 70
// questions with their options read back in the saved order.
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/state/provider.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/sqlite_provider.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "data/services/question_bank/question_service_sqlite.h"
#include "bank_bench_main.h"
#include "synthetic_bank.h"
#include "task_wait.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
constexpr int kPaper = 70;

using bench_support::wait;

struct Bank {
  QTemporaryDir dir;
  std::shared_ptr<SqliteDatabase> questions;
  QStringList paperIds;
};

std::unique_ptr<Bank> sharedBank;

Bank& bank() {
  if (!sharedBank) sharedBank = [] {
    auto bank = std::make_unique<Bank>();
    const QString path = bank->dir.filePath(QStringLiteral("question.db"));
    bench_support::buildSyntheticBank(path, kQuestions);
    bank->questions = bench_support::openIndexed(path);
    bank->paperIds = bench_support::scatteredSetIds(kPaper, kQuestions);
    return bank;
  }();
  return *sharedBank;
}

void BM_AssembleMockExamPaper(benchmark::State& state) {
  Bank& b = bank();
  for (auto _ : state) {
    state.PauseTiming();
    state::Container container({
        state::overrideWithValue(sqliteProvider, b.questions),
        currentSubjectProvider.overrideWith(
            [](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(Subject{"s0", "合成科目", 0}); }),
        userDataOwnerProvider.overrideWith(
            [](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(std::optional<QString>(QStringLiteral("u1"))); }),
    });
    QEventLoop loop;
    state.ResumeTiming();
    auto subscription = container.listen(mockExamSessionProvider(QString()), [&loop](const auto& n) {
      if (!n->state().isLoading) loop.quit();
    });
    auto session = container.read(mockExamSessionProvider(QString()));
    if (session->state().isLoading) loop.exec();
    state.PauseTiming();
    if (session->state().questions.size() < kPaper) state.SkipWithError("incomplete paper");
    session.reset();
    subscription.close();
    container.dispose();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}
BENCHMARK(BM_AssembleMockExamPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the subject's rows read, nothing else.
void BM_ReadSubjectRows(benchmark::State& state) {
  QuestionServiceSqlite service(bank().questions);
  for (auto _ : state) {
    const auto rows = wait(service.getQuestionBySubject(QStringLiteral("s0")));
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_ReadSubjectRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSavedMockExamPaper(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite service(b.questions);
  for (auto _ : state) {
    const auto paper = wait(service.getByIdsInOrderWithOptions(b.paperIds));
    if (paper.questions.size() != kPaper) state.SkipWithError("incomplete paper");
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}
BENCHMARK(BM_LoadSavedMockExamPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] { sharedBank.reset(); });
}
