// The runtime's own costs: a blocking job and its continuation, a timer, and how long a
// short job waits while long ones (open chat streams) hold threads of the blocking pool.
// For comparison, the same round trip through a fixed Asio pool, as the blocking pool
// was before it could grow.
#include <benchmark/benchmark.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <future>

#include "fakes/held_jobs.h"
#include "platform/runtime.h"
#include "platform/runtime/thread_pool_runtime.h"

namespace {

using namespace sentrel;

// A job that runs on the blocking pool and answers through a continuation on the task
// pool; the benchmark's thread waits for the answer.
void round_trip(platform::Runtime& runtime) {
  std::promise<int> answered;
  platform::run_blocking(
      runtime, [] { return 1; },
      [&answered](Result<int> value) { answered.set_value(value.value_or(0)); });
  benchmark::DoNotOptimize(answered.get_future().get());
}

void BM_BlockingRoundTrip(benchmark::State& state) {
  platform::ThreadPoolRuntime runtime(4, 4);
  for (auto _ : state) round_trip(runtime);
}
BENCHMARK(BM_BlockingRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same trip through two fixed Asio pools (jobs, then tasks).
void BM_FixedAsioPoolRoundTrip(benchmark::State& state) {
  asio::thread_pool tasks(4);
  asio::thread_pool jobs(4);
  for (auto _ : state) {
    std::promise<int> answered;
    asio::post(jobs, [&] { asio::post(tasks, [&] { answered.set_value(1); }); });
    benchmark::DoNotOptimize(answered.get_future().get());
  }
}
BENCHMARK(BM_FixedAsioPoolRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Long jobs hold `held` threads of the blocking pool (4 kept, growing) until the end;
// meanwhile short jobs come and go. With a fixed pool of `held` threads they would never
// run.
void BM_ShortJobBesideHeldThreads(benchmark::State& state) {
  platform::ThreadPoolRuntime runtime(4, 4);
  const auto held = static_cast<int>(state.range(0));
  testing::HeldJobs streams(runtime, held);
  streams.wait_until_running(held);
  for (auto _ : state) round_trip(runtime);
  state.counters["blocking_threads"] = static_cast<double>(runtime.blocking_threads());
}
BENCHMARK(BM_ShortJobBesideHeldThreads)
    ->Arg(4)
    ->Arg(16)
    ->Arg(256)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// What a loop pays to sleep between passes, and a stop to end that sleep.
void BM_TimerStartAndCancel(benchmark::State& state) {
  platform::ThreadPoolRuntime runtime(4, 4);
  for (auto _ : state) runtime.start_timer(std::chrono::hours(1), [] {})->cancel();
}
BENCHMARK(BM_TimerStartAndCancel)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
