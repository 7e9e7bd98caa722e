// Opening the store at start-up, before the first window: a first start creates the
// database and every table, a later start only checks them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/app_store.h"

namespace {

using sentrel::store::AppStore;

// A private HOME and data directory for the life of the benchmark, removed afterwards.
class ScratchHome {
 public:
  ScratchHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sentrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  void remove_data() const {
    std::error_code ignored;
    std::filesystem::remove_all(root_ / "data", ignored);
  }

 private:
  std::filesystem::path root_;
};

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
