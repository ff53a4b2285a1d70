// The study-material list: the merge of a large catalogue with a large
// manifest, and what every keystroke in the search field costs (filter and
// sort again over every row), beside a floor of one plain sort of the same
// rows by title.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "data/areas/pdf_resources/pdf_resource_rows.h"

namespace {

using namespace pellbrook;

constexpr int kEntriesPerCatalogue = 1000;  // papers, chapters and knowledge points each
constexpr int kItems = 2000;                // half of them link a catalogue entry

PdfResourceCatalogs generatedCatalogs() {
  PdfResourceCatalogs catalogs;
  for (int i = 0; i < kEntriesPerCatalogue; ++i) {
    const QString n = QString::number(i);
    catalogs.papers.push_back({"p" + n, QStringLiteral("%1年 上午卷 %2").arg(2000 + i % 25).arg(i), i, i % 80});
    catalogs.chapters.push_back({"c" + n, QStringLiteral("第%1章 系统开发基础").arg(i), i, i % 40});
    catalogs.knowledgePoints.push_back({"k" + n, QStringLiteral("知识点 %1 数据结构").arg(i), i, i % 9});
  }
  return catalogs;
}

PdfResourceManifest generatedManifest() {
  PdfResourceManifest manifest;
  manifest.updatedAt = QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
  for (int i = 0; i < kItems; ++i) {
    PdfResourceItem item;
    item.id = QStringLiteral("r%1").arg(i);
    item.category = kPdfResourceCategories[i % 7];
    item.title = QStringLiteral("资料 %1 Network Guide").arg(i);
    item.subtitle = QStringLiteral("第%1版").arg(i % 5);
    item.order = i % 13 - 1;
    item.tags = {QStringLiteral("重点"), QStringLiteral("tag%1").arg(i % 17)};
    if (i % 2 == 0) {
      const QString target = QString::number(i / 2 % kEntriesPerCatalogue);
      if (i % 3 == 0) item.testPaperId = "p" + target;
      else if (i % 3 == 1) item.chapterId = "c" + target;
      else item.knowledgePointId = "k" + target;
    }
    manifest.items.push_back(std::move(item));
  }
  return manifest;
}

void BM_SortTitlesFloor(benchmark::State& state) {
  const auto rows = mergePdfResourceItems(generatedManifest(), generatedCatalogs());
  for (auto _ : state) {
    auto copy = rows;
    std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.title < b.title; });
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}
BENCHMARK(BM_SortTitlesFloor)->Unit(benchmark::kMicrosecond);

void BM_Merge(benchmark::State& state) {
  const auto manifest = generatedManifest();
  const auto catalogs = generatedCatalogs();
  for (auto _ : state) benchmark::DoNotOptimize(mergePdfResourceItems(manifest, catalogs));
  state.SetItemsProcessed(state.iterations() * int64_t(kItems + 3 * kEntriesPerCatalogue));
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMicrosecond);

// A keystroke: the keyword over every row, then the sort.
void BM_KeystrokeFilterSort(benchmark::State& state) {
  const auto rows = mergePdfResourceItems(generatedManifest(), generatedCatalogs());
  const QStringList keywords = {QStringLiteral("n"), QStringLiteral("ne"), QStringLiteral("net"),
                                QStringLiteral("数据"), QStringLiteral("重点")};
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filterPdfResourceItems(rows, std::nullopt, keywords[k++ % keywords.size()]));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}
BENCHMARK(BM_KeystrokeFilterSort)->Unit(benchmark::kMicrosecond);

// A chip: the category alone, then the sort.
void BM_ChipFilterSort(benchmark::State& state) {
  const auto rows = mergePdfResourceItems(generatedManifest(), generatedCatalogs());
  for (auto _ : state) {
    benchmark::DoNotOptimize(filterPdfResourceItems(rows, PdfResourceCategory::chapter, QString()));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}
BENCHMARK(BM_ChipFilterSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
