// A mock exam on the 50,000-question synthetic bank (10,000 questions a
// subject, 85 % of them choice questions): a new paper from the creation of
// its session until it publishes its questions (the subject's rows read, the
// paper drawn), beside the floor of reading the subject's rows alone; a saved
// paper's 70 questions read back in the saved order; and what the answering
// page adds when it lists the cards, their options decoded.
#include <benchmark/benchmark.h>

#include "core/state/provider.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "bank_bench_main.h"
#include "notifier_timing.h"
#include "synthetic_bank.h"
#include "task_wait.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
constexpr int kPaper = 70;

using bench_support::IndexedBank;
using bench_support::wait;

// Made on first use, removed (with its temporary folder) when the run ends;
// its set is a saved paper.
std::unique_ptr<IndexedBank> sharedBank;

IndexedBank& bank() {
  if (!sharedBank) sharedBank = std::make_unique<IndexedBank>(kQuestions, kPaper);
  return *sharedBank;
}

void BM_AssembleMockExamPaper(benchmark::State& state) {
  IndexedBank& b = bank();
  for (auto _ : state) {
    state.PauseTiming();
    state::Container container({
        state::overrideWithValue(sqliteProvider, b.questions),
        currentSubjectProvider.overrideWith(
            [](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(Subject{"s0", "合成科目", 0}); }),
        userDataOwnerProvider.overrideWith(
            [](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(std::optional<QString>(QStringLiteral("u1"))); }),
    });
    bench_support::timeUntilLoaded(state, container, mockExamSessionProvider(QString()), [&state](const auto& paper) {
      if (paper.questions.size() < kPaper) state.SkipWithError("incomplete paper");
    });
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
  IndexedBank& b = bank();
  QuestionServiceSqlite service(b.questions);
  for (auto _ : state) {
    const auto paper = wait(service.getByIdsInOrder(b.setIds));
    if (paper.size() != kPaper) state.SkipWithError("incomplete paper");
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}
BENCHMARK(BM_LoadSavedMockExamPaper)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the answering page adds when it lists the paper's cards: the options
// of its 70 questions decoded from their stored bytes.
void BM_DecodeMockExamPaperOptions(benchmark::State& state) {
  IndexedBank& b = bank();
  QuestionServiceSqlite service(b.questions);
  const std::vector<Question> paper = wait(service.getByIdsInOrder(b.setIds));
  if (paper.size() != kPaper) state.SkipWithError("incomplete paper");
  for (auto _ : state) {
    size_t options = 0;
    for (const Question& q : paper) options += AnswerServiceSqlite::decodeOptions(q).answers.size();
    benchmark::DoNotOptimize(options);
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}
BENCHMARK(BM_DecodeMockExamPaperOptions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] { sharedBank.reset(); });
}
