// SHA-256 verification rate of a downloaded installer (target: at least
// 1 GB/s on a machine with SHA extensions).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/update/update_files.h"

namespace {

void BM_Sha256OfInstaller(benchmark::State& state) {
  // The argument counts mebibytes, so Arg(256) gives 256 << 20 = 268,435,456 bytes.
  const qint64 size = state.range(0) << 20;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("installer.exe"));
  {
    // This inner scope closes the file, flushing its buffered writes, before anything hashes it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the test file");
      return;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i) block[i] = char(i * 131 + 7);
    // Only whole 1 MiB blocks are written; because size is a multiple of that, the file matches
    // the count reported to SetBytesProcessed.
    for (qint64 written = 0; written < size; written += block.size()) file.write(block);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pellbrook::sha256OfFile(path));
  }
  state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_Sha256OfInstaller)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
