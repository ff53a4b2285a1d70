#pragma once

// The main of a benchmark program over a generated bank: quiet logs, the
// registered benchmarks, then the bank released so its temporary folder is
// removed before the program ends.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "utils/log_utils.h"

namespace bench_support {

template <typename ReleaseBank>
int runBankBenchmarks(int argc, char** argv, ReleaseBank releaseBank) {
  QCoreApplication app(argc, argv);
  pellbrook::LogUtils::setSinkForTesting([](const QString&) {});  // keep the report readable
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  releaseBank();
  return 0;
}

}  // namespace bench_support
