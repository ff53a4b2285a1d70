// Replays a fuzz target's inputs as a test: fuzz_replay <target> <file or folder>...
// Folders that do not exist are skipped (a target may have no regression yet);
// at least one input must be found. A fault crashes the run, as it would the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace pellbrook::fuzz {

std::map<std::string, TargetFunction>& targets() {
  static std::map<std::string, TargetFunction> registered;
  return registered;
}

bool registerTarget(const char* name, TargetFunction function) {
  targets()[name] = function;
  return true;
}

}  // namespace pellbrook::fuzz

namespace {

std::vector<std::filesystem::path> inputsUnder(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_regular_file(path)) {
    inputs.push_back(path);
  } else if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const auto& targets = pellbrook::fuzz::targets();
  if (argc < 3 || !targets.contains(argv[1])) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
    for (const auto& [name, function] : targets) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const pellbrook::fuzz::TargetFunction run = targets.at(argv[1]);
  int replayed = 0;
  for (int i = 2; i < argc; ++i) {
    for (const auto& input : inputsUnder(argv[i])) {
      std::ifstream in(input, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "%s\n", input.string().c_str());
      run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::printf("%s: %d inputs replayed\n", argv[1], replayed);
  return replayed > 0 ? 0 : 1;
}
