// What the depth limit on outside JSON costs: the bounded parse beside a plain
// parse of the same 100 KB reply text, and the two other ways of checking the
// depth (a parser callback, a scan of the bytes before parsing).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/json/json.h"
#include "core/json/json_input.h"

namespace {

using pellbrook::Json;

std::string hundredKilobyteReply() {
  Json list = Json::array();
  for (int i = 0; i < 1600; ++i) {
    list.push_back({{"id", i}, {"title", "题目内容 question text"}, {"answer", "B"}, {"tags", {1, 2}}});
  }
  return Json{{"code", 0}, {"msg", "ok"}, {"data", {{"list", list}}}}.dump();
}

// One pass over the bytes: brackets outside strings, escapes skipped.
bool scanWithinDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

void BM_PlainParse(benchmark::State& state) {
  const std::string text = hundredKilobyteReply();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMicrosecond);

// The app's entry point: the depth counted by the value builder itself.
void BM_BoundedParse(benchmark::State& state) {
  const std::string text = hundredKilobyteReply();
  for (auto _ : state) benchmark::DoNotOptimize(pellbrook::parseJson(text, pellbrook::json_limits::kReply));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_BoundedParse)->Unit(benchmark::kMicrosecond);

void BM_CallbackParse(benchmark::State& state) {
  const std::string text = hundredKilobyteReply();
  const Json::parser_callback_t withinDepth = [](int depth, Json::parse_event_t, Json&) {
    if (depth > pellbrook::json_limits::kMaxDepth) throw std::runtime_error("too deep");
    return true;
  };
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text, withinDepth));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_CallbackParse)->Unit(benchmark::kMicrosecond);

void BM_ScanThenParse(benchmark::State& state) {
  const std::string text = hundredKilobyteReply();
  for (auto _ : state) {
    if (!scanWithinDepth(text, pellbrook::json_limits::kMaxDepth)) state.SkipWithError("scan refused");
    benchmark::DoNotOptimize(Json::parse(text));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ScanThenParse)->Unit(benchmark::kMicrosecond);

// A hostile text: 100,000 nested arrays (200 KB), refused.
void BM_RefuseNestingBomb(benchmark::State& state) {
  const std::string text = std::string(100000, '[') + std::string(100000, ']');
  for (auto _ : state) {
    benchmark::DoNotOptimize(pellbrook::tryParseJson(text, pellbrook::json_limits::kReply));
  }
}
BENCHMARK(BM_RefuseNestingBomb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
