// Working out a theme's colours from its seed: the tonal palettes and every
// colour nudged until it is legible on its grounds. The app works each theme
// out once (createAppTheme), the default one beside Qt's start-up.
#include <benchmark/benchmark.h>

#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"
#include "ui/theme/material_color.h"

namespace {

using namespace pellbrook;

void BM_WorkOutAppTheme(benchmark::State& state, const QString& name) {
  for (auto _ : state) benchmark::DoNotOptimize(workOutAppTheme(name));
}
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Default, kDefaultThemeName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Night, kNightThemeName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Amber, QStringLiteral("Amber"))->Unit(benchmark::kMillisecond);

// A colour from data made legible on a card, as list rows ask from QML: a
// green that misses the text contrast on white, and one that already reaches it.
void BM_FitContrast(benchmark::State& state, QColor color) {
  const QList<QColor> grounds = {QColor(Qt::white)};
  for (auto _ : state) benchmark::DoNotOptimize(fitContrast(color, grounds, 4.5));
}
BENCHMARK_CAPTURE(BM_FitContrast, Searched, QColor(0xFF16A34A))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitContrast, AlreadyLegible, QColor(0xFF172033))->Unit(benchmark::kMicrosecond);

// The same through the theme object QML asks, which keeps its answers.
void BM_LegibleOnKept(benchmark::State& state) {
  const AppTheme& theme = AppTheme::instance();
  for (auto _ : state) benchmark::DoNotOptimize(theme.legibleOn(QColor(0xFF16A34A), QColor(Qt::white), 4.5));
}
BENCHMARK(BM_LegibleOnKept)->Unit(benchmark::kMicrosecond);

void BM_HctSolve(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(material::Hct::solve(250.0, 36.0, 40.0));
}
BENCHMARK(BM_HctSolve)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
