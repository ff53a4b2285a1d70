#pragma once

#include <cstdio>
#include <ctime>

class QQuickWindow;

namespace pellbrook {

// CLOCK_MONOTONIC in nanoseconds: the clock of the lines below, which the
// timing tool reads too.
inline long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec);
}

// One line on stdout for a timing tool outside the process:
// "pellbrook-startup <what> <monotonicNs>". The tool compares the clock with
// its own reading taken when it started the process. Header-only apart from
// reportStartupFrames, so a bare Qt program prints the same lines.
inline void printStartupMark(const char* what) {
  std::printf("pellbrook-startup %s %lld\n", what, monotonicNs());
  std::fflush(stdout);
}

// Prints "first-frame" when the window has shown its first frame, and
// "start-page" when it has shown the first frame of a usable start page.
void reportStartupFrames(QQuickWindow* window);

}  // namespace pellbrook
