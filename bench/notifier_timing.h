#pragma once

// Timing one of the app's notifiers from its creation until it has loaded, as
// a page that listens to it sees it.

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include "core/state/provider.h"

namespace bench_support {

// Called with the timer paused: times `provider`'s notifier in `container`
// from its first read until its state stops loading, then, with the timer
// paused again, hands that state to `check` and lets the notifier go.
template <typename Provider, typename Check>
void timeUntilLoaded(benchmark::State& state, pellbrook::state::Container& container, const Provider& provider,
                     Check check) {
  QEventLoop loop;
  state.ResumeTiming();
  auto subscription = container.listen(provider, [&loop](const auto& n) {
    if (!n->state().isLoading) loop.quit();
  });
  auto notifier = container.read(provider);
  if (notifier->state().isLoading) loop.exec();
  state.PauseTiming();
  check(notifier->state());
  notifier.reset();
  subscription.close();
}

}  // namespace bench_support
