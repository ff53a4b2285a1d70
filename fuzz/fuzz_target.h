#pragma once

// One decoder of outside data fed arbitrary bytes. Every target is built two
// ways: with clang and libFuzzer (fuzz/run_fuzz.sh), where the macro below is
// the fuzzer's entry, and in the normal build as a test that replays the
// target's corpus, seeds and the inputs that once found a fault
// (fuzz/replay_main.cpp, PELLBROOK_FUZZ_REPLAY).
//
//   PELLBROOK_FUZZ_TARGET(reply)(const std::uint8_t* data, std::size_t size) { ...; return 0; }
//
// A target crashes, or trips a sanitizer, only on a real fault: outcomes
// the decoder reports (an exception it documents, an empty result) are part
// of the run. A property a target checks fails through PELLBROOK_FUZZ_CHECK.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef PELLBROOK_FUZZ_REPLAY
namespace pellbrook::fuzz {
using TargetFunction = int (*)(const std::uint8_t*, std::size_t);
bool registerTarget(const char* name, TargetFunction function);
}  // namespace pellbrook::fuzz

#define PELLBROOK_FUZZ_TARGET(name)                                                                 \
  static int pellbrookFuzz_##name(const std::uint8_t*, std::size_t);                              \
  [[maybe_unused]] static const bool pellbrookFuzzRegistered_##name =                             \
      ::pellbrook::fuzz::registerTarget(#name, pellbrookFuzz_##name);                              \
  static int pellbrookFuzz_##name
#else
#define PELLBROOK_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput
#endif

#define PELLBROOK_FUZZ_CHECK(condition)                                                   \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)
