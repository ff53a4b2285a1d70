// Working out a theme's colours from its seed: the tonal palettes and every
// colour nudged until it is legible on its grounds. The app works each theme
// out once (createAppTheme), the default one beside Qt's start-up.
#include <benchmark/benchmark.h>

#include "ui/theme/app_theme.h"
#include "ui/theme/material_color.h"

namespace {

using namespace pellbrook;

void BM_WorkOutAppTheme(benchmark::State& state, const QString& name) {
  for (auto _ : state) benchmark::DoNotOptimize(workOutAppTheme(name));
}
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Default, kDefaultThemeName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Night, kNightThemeName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkOutAppTheme, Amber, QStringLiteral("Amber"))->Unit(benchmark::kMillisecond);

void BM_HctSolve(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(material::Hct::solve(250.0, 36.0, 40.0));
}
BENCHMARK(BM_HctSolve)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
