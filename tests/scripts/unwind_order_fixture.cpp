// Throws through frames that have cleanups and typed handlers, so each frame
// needs its unwind record, its exception table and the personality routine;
// prints what ran. The link puts these functions in the reverse order of
// their unwind records (see tests/CMakeLists.txt).
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

struct Mark {
  std::string& log;
  char letter;
  ~Mark() { log += letter; }
};

}  // namespace

extern "C" {

[[gnu::noinline]] void throw_range(std::string& log) {
  Mark mark{log, 'a'};
  throw std::out_of_range("range");
}

[[gnu::noinline]] void pass_through(std::string& log) {
  Mark mark{log, 'b'};
  throw_range(log);
}

[[gnu::noinline]] void catch_logic_throw_runtime(std::string& log) {
  try {
    pass_through(log);
  } catch (const std::logic_error& e) {
    log += e.what();
    throw std::runtime_error("again");
  }
}

[[gnu::noinline]] int outermost(std::string& log) {
  Mark mark{log, 'c'};
  try {
    catch_logic_throw_runtime(log);
  } catch (const std::runtime_error& e) {
    log += e.what();
    return 0;
  }
  return 1;
}

}  // extern "C"

int main() {
  std::string log;
  const int failed = outermost(log);
  std::puts(log.c_str());
  return failed;
}
