// Cost of sealing a 100 KB request body and of opening a 100 KB reply.
#include <benchmark/benchmark.h>

#include "core/json/json.h"
#include "data/api/api_reply.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

namespace {

using pellbrook::Json;

Json hundredKilobyteBody() {
  // About 65 bytes of JSON per entry.
  Json list = Json::array();
  for (int i = 0; i < 1600; ++i) {
    list.push_back({{"id", i}, {"title", "题目内容 question text"}, {"answer", "B"}});
  }
  return Json{{"code", 0}, {"msg", "ok"}, {"data", {{"list", list}}}};
}

// The crypto service logs one line per call; keep the figures clean.
void silence() {
  pellbrook::LogUtils::setSinkForTesting([](const QString&) {});
}

void BM_SealBody(benchmark::State& state) {
  silence();
  const Json body = hundredKilobyteBody();
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::secureCrypto().encryptRequest(body));
  state.SetBytesProcessed(state.iterations() * int64_t(body.dump().size()));
}
BENCHMARK(BM_SealBody)->Unit(benchmark::kMicrosecond);

void BM_OpenEnvelope(benchmark::State& state) {
  silence();
  const Json body = hundredKilobyteBody();
  const std::string envelope = *pellbrook::secureCrypto().encryptRequest(body);
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::secureCrypto().decryptResponse(std::string_view(envelope)));
  state.SetBytesProcessed(state.iterations() * int64_t(body.dump().size()));
}
BENCHMARK(BM_OpenEnvelope)->Unit(benchmark::kMicrosecond);

// The whole reply step: bytes to JSON, envelope opened, normalised.
void BM_DecodeSealedReply(benchmark::State& state) {
  silence();
  const Json body = hundredKilobyteBody();
  const Json sealed = {{"encrypted", *pellbrook::secureCrypto().encryptRequest(body)}};
  const QByteArray bytes = QByteArray::fromStdString(sealed.dump());
  const QString path = QStringLiteral("/v1/questions");
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::ApiReply::decode(bytes, path));
  state.SetBytesProcessed(state.iterations() * int64_t(body.dump().size()));
}
BENCHMARK(BM_DecodeSealedReply)->Unit(benchmark::kMicrosecond);

// JSON text of the body alone.
void BM_DumpBody(benchmark::State& state) {
  const Json body = hundredKilobyteBody();
  for (auto _ : state) benchmark::DoNotOptimize(body.dump());
}
BENCHMARK(BM_DumpBody)->Unit(benchmark::kMicrosecond);

// Parsing the JSON text of the body alone.
void BM_ParseBody(benchmark::State& state) {
  const std::string text = hundredKilobyteBody().dump();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ParseBody)->Unit(benchmark::kMicrosecond);

// Opening the envelope to its UTF-8 text, without parsing it.
void BM_OpenToText(benchmark::State& state) {
  silence();
  const std::string envelope = *pellbrook::secureCrypto().encryptRequest(hundredKilobyteBody());
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::secureCrypto().decryptAesGcm(std::string_view(envelope)));
}
BENCHMARK(BM_OpenToText)->Unit(benchmark::kMicrosecond);

// The cipher alone, without JSON and Base64.
void BM_GcmSealBytes(benchmark::State& state) {
  const QByteArray plain(100 * 1024, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::secureCrypto().encryptBytes(plain));
  state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_GcmSealBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
