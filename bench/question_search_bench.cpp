// Local search on the 50,000-question synthetic bank (5 subjects of 10,000):
// building the title index once, and what the search page waits for per query
// (the subject's matching rows read and folded into results, a screenful of titles)
// for selective, broad and short terms, through the index and by the plain
// scan it replaces, beside a raw FTS5 trigram MATCH of the same term.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/storage/question_bank/question_search_index.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "bank_bench_main.h"
#include "synthetic_bank.h"
#include "task_wait.h"
#include "ui/pages/search/search_results.h"

using namespace pellbrook;

namespace {

constexpr int kQuestions = 50000;
const QString kSubject = QStringLiteral("s0");

struct Bank {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<SqliteDatabase> db;
};

std::unique_ptr<Bank> sharedBank;

// The bank with its indexes; the title index is built by BM_BuildSearchIndex
// (or here, when that one is filtered out).
Bank& bank(bool withSearchIndex = true) {
  if (!sharedBank) {
    sharedBank = std::make_unique<Bank>();
    sharedBank->path = sharedBank->dir.filePath(QStringLiteral("synthetic.db"));
    bench_support::buildSyntheticBank(sharedBank->path, kQuestions);
    sharedBank->db = bench_support::openIndexed(sharedBank->path);
  }
  if (withSearchIndex) {
    bench_support::wait(sharedBank->db->run([](SqliteConnection& c) { QuestionSearchIndex::buildBlocking(c); }));
  }
  return *sharedBank;
}

// The terms: {label, term}.
const char* const kTerms[][2] = {
    {"one hit", "第 4215 题"},              // index
    {"~60 hits", "第3章知识点 2 的"},        // index
    {"whole subject", "合成题干"},           // index, 10,000 rows
    {"short", "42"},                          // two characters: scanned
    {"short, whole subject", "题干"},        // two characters: scanned, 10,000 rows
};

// What the page waits for: the rows, folded into results, and the titles of
// the first screenful (the list makes the others as it scrolls to them).
size_t searchAndGroup(Bank& b, const QString& term, std::optional<TitleSearchPath> path) {
  auto rows = bench_support::wait(b.db->run(
      [term, path](SqliteConnection& c) { return searchQuestionTitles(c, kSubject, term, path); }));
  auto groups = search::groupSearchResults(std::move(rows));
  size_t chars = 0;
  for (size_t i = 0; i < std::min<size_t>(groups.size(), 20); ++i) {
    chars += size_t(search::searchResultTitle(groups[i]).size());
  }
  benchmark::DoNotOptimize(chars);
  return groups.size();
}

void BM_BuildSearchIndex(benchmark::State& state) {
  Bank& b = bank(false);
  for (auto _ : state) {
    bench_support::wait(b.db->run([](SqliteConnection& c) {
      c.executeScript(QStringLiteral("DELETE FROM _metadata WHERE key = 'search_index_version'"));
      QuestionSearchIndex::buildBlocking(c);
    }));
  }
}
BENCHMARK(BM_BuildSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SearchPage(benchmark::State& state) {
  Bank& b = bank();
  const QString term = QString::fromUtf8(kTerms[state.range(0)][1]);
  state.SetLabel(kTerms[state.range(0)][0]);
  size_t results = 0;
  for (auto _ : state) results = searchAndGroup(b, term, std::nullopt);
  state.counters["results"] = double(results);
}
BENCHMARK(BM_SearchPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same terms by the plain scan (what a search costs before the index exists).
void BM_SearchPageByScan(benchmark::State& state) {
  Bank& b = bank();
  const QString term = QString::fromUtf8(kTerms[state.range(0)][1]);
  state.SetLabel(kTerms[state.range(0)][0]);
  for (auto _ : state) benchmark::DoNotOptimize(searchAndGroup(b, term, TitleSearchPath::Scan));
}
BENCHMARK(BM_SearchPageByScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the matching rowids of a raw trigram MATCH, through the C API.
void BM_RawTrigramMatch(benchmark::State& state) {
  Bank& b = bank();
  const QByteArray phrase = QByteArray("\"") + kTerms[state.range(0)][1] + "\"";
  state.SetLabel(kTerms[state.range(0)][0]);
  sqlite3* handle = nullptr;
  sqlite3_open_v2(b.path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(handle,
                     "SELECT q.id, q.title FROM Question q WHERE q.subjectid = 's0' AND q.rowid IN "
                     "(SELECT rowid FROM question_title_search WHERE question_title_search MATCH ?)",
                     -1, &stmt, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
    int n = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) ++n;
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(handle);
}
BENCHMARK(BM_RawTrigramMatch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runBankBenchmarks(argc, argv, [] {
    if (sharedBank) sharedBank->db->close();
    sharedBank.reset();
  });
}
