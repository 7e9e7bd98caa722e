// Opening the store at start-up, before the first window: a first start creates the
// database and every table, a later start only checks them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "scratch_home.h"
#include "store/app_store.h"

namespace {

using sentrel::store::AppStore;

using sentrel::bench::ScratchHome;

void BM_OpenNewStore(benchmark::State& state) {
  ScratchHome home;
  for (auto _ : state) {
    state.PauseTiming();
    home.remove_data();
    state.ResumeTiming();
    auto opened = AppStore::open();
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(BM_OpenNewStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenExistingStore(benchmark::State& state) {
  ScratchHome home;
  if (auto first = AppStore::open(); !first) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto opened = AppStore::open();
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(BM_OpenExistingStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
