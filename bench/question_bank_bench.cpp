// The question bank on a 50,000-question synthetic bank: preparation (seed copy,
// quick_check, indexes), loading a 2,000-question practice set (questions and
// their options), the per-chapter counts of a subject, and the trip to the
// database's thread that every read makes.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <tuple>

#include <benchmark/benchmark.h>

#include "core/state/provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/database_files.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/catalog_services_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "bank_bench_main.h"
#include "synthetic_bank.h"
#include "task_wait.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
constexpr int kPracticeSet = 2000;

using bench_support::wait;

struct Bank {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  std::shared_ptr<SqliteDatabase> db;  // indexed copy for the query benchmarks
  QStringList setIds;
  QString subjectId = QStringLiteral("s0");
};

// Made on first use, removed (with its temporary folder) when the run ends.
std::unique_ptr<Bank> sharedBank;

Bank& bank() {
  if (!sharedBank) sharedBank = [] {
    auto bank = std::make_unique<Bank>();
    bank->path = bank->dir.filePath(QStringLiteral("synthetic.db"));
    bench_support::buildSyntheticBank(bank->path, kQuestions);
    QFile f(bank->path);
    f.open(QIODevice::ReadOnly);
    bank->bytes = f.readAll();
    const QString indexed = bank->dir.filePath(QStringLiteral("indexed.db"));
    QFile::copy(bank->path, indexed);
    bank->db = bench_support::openIndexed(indexed);
    bank->setIds = bench_support::scatteredSetIds(kPracticeSet, kQuestions);
    return bank;
  }();
  return *sharedBank;
}

// First start: seed copy to .seeding, quick_check, rename, open, 14 indexes.
void BM_PrepareQuestionDatabase(benchmark::State& state) {
  Bank& b = bank();
  DatabaseLocations locations;
  locations.loadSeed = [&b] { return b.bytes; };
  DatabaseLocations::setForTesting(locations);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    qputenv("LOCALAPPDATA", folder.path().toUtf8());
    auto container = std::make_unique<state::Container>();
    state.ResumeTiming();
    DatabaseHandle db = wait(state::awaitFuture(*container, sqliteProvider));
    benchmark::DoNotOptimize(db);
    state.PauseTiming();
    container->dispose();
    container.reset();
    state.ResumeTiming();
  }
  DatabaseLocations::setForTesting(std::nullopt);
}
BENCHMARK(BM_PrepareQuestionDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The check alone, as a start with an existing file would pay for it.
void BM_QuickCheck(benchmark::State& state) {
  Bank& b = bank();
  for (auto _ : state) database_files::validateDatabase(b.path);
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// A practice set: the questions in the given order, then the options of all of them.
void BM_LoadPracticeSet(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  AnswerServiceSqlite answers(b.db);
  for (auto _ : state) {
    auto set = wait(questions.getByIdsInOrder(b.setIds));
    auto options = wait(answers.getAnswersByQuestionIds(b.setIds));
    if (set.size() != static_cast<size_t>(kPracticeSet)) state.SkipWithError("incomplete set");
    benchmark::DoNotOptimize(options);
  }
  state.SetItemsProcessed(state.iterations() * kPracticeSet);
}
BENCHMARK(BM_LoadPracticeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two statements of a practice set on their own.
void BM_LoadPracticeQuestions(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  for (auto _ : state) benchmark::DoNotOptimize(wait(questions.getByIdsInOrder(b.setIds)));
}
BENCHMARK(BM_LoadPracticeQuestions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPracticeOptions(benchmark::State& state) {
  Bank& b = bank();
  AnswerServiceSqlite answers(b.db);
  for (auto _ : state) benchmark::DoNotOptimize(wait(answers.getAnswersByQuestionIds(b.setIds)));
}
BENCHMARK(BM_LoadPracticeOptions)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chapter's practice set by its typed selection (a few hundred questions).
void BM_LoadChapterSet(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  const auto selection = QuestionSelection::byChapter(b.subjectId, QStringLiteral("s0-c3"));
  for (auto _ : state) benchmark::DoNotOptimize(wait(questions.getAllByFiltered(selection)));
}
BENCHMARK(BM_LoadChapterSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// One trip to the database's thread and back with next to no work: what every
// small read pays beside its statements.
void BM_DatabaseTrip(benchmark::State& state) {
  Bank& b = bank();
  for (auto _ : state) {
    auto trip = b.db->run([](SqliteConnection&) { return 1; });
    benchmark::DoNotOptimize(wait(std::move(trip)));
  }
}
BENCHMARK(BM_DatabaseTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChapterCounts(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  for (auto _ : state) benchmark::DoNotOptimize(wait(questions.getQuestionCountsGroupByChapter(b.subjectId)));
}
BENCHMARK(BM_ChapterCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 2,000 questions of a list by id: every column (0), the columns a list
// row shows (1), only the grouping ids (2).
void BM_LoadListRows(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  const auto fields =
      std::array{QuestionFields::All, QuestionFields::ListRow, QuestionFields::Grouping}[size_t(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(wait(questions.getByIdsInOrder(b.setIds, fields)));
}
BENCHMARK(BM_LoadListRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A subject's chapters, knowledge points and papers with their counts: six
// trips to the database thread (0) or one (1).
void BM_SubjectCatalogs(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  ChapterServiceSqlite chapters(b.db);
  KnowledgePointServiceSqlite points(b.db);
  TestPaperServiceSqlite papers(b.db);
  const QString subject = b.subjectId;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(wait(chapters.getChaptersBySubjectId(subject)));
      benchmark::DoNotOptimize(wait(points.getBySubjectId(subject)));
      benchmark::DoNotOptimize(wait(papers.getAllBySubjectId(subject)));
      benchmark::DoNotOptimize(wait(questions.getQuestionCountsGroupByChapter(subject)));
      benchmark::DoNotOptimize(wait(points.getQuestionCountsGroupByKnowledgePoint(subject)));
      benchmark::DoNotOptimize(wait(questions.getQuestionCountsGroupByPaper(subject)));
    } else {
      benchmark::DoNotOptimize(wait(b.db->run([subject](SqliteConnection& c) {
        return std::tuple(readChaptersOfSubject(c, subject), readKnowledgePointsOfSubject(c, subject),
                          readTestPapersOfSubject(c, subject),
                          readQuestionCounts(c, QuestionCountKey::Chapter, subject),
                          readQuestionCounts(c, QuestionCountKey::KnowledgePoint, subject),
                          readQuestionCounts(c, QuestionCountKey::TestPaper, subject));
      })));
    }
  }
}
BENCHMARK(BM_SubjectCatalogs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A subject's papers with their question counts (the past papers' list): two
// trips to the database thread (0) or one (1).
void BM_PapersWithCounts(benchmark::State& state) {
  Bank& b = bank();
  QuestionServiceSqlite questions(b.db);
  TestPaperServiceSqlite papers(b.db);
  const QString subject = b.subjectId;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(wait(questions.getQuestionCountsGroupByPaper(subject)));
      benchmark::DoNotOptimize(wait(papers.getAllBySubjectId(subject)));
    } else {
      benchmark::DoNotOptimize(wait(papers.getAllBySubjectIdWithQuestionCounts(subject)));
    }
  }
}
BENCHMARK(BM_PapersWithCounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] {
    sharedBank.reset();
  });
}
