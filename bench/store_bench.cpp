// Cost of the store's hot paths: a verdict's compact JSON (every check and every alert
// hash) and appending one alert to the chain (one INSERT per alert, default journal
// and synchronous settings, in a temporary data directory).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "store/app_store.h"
#include "store/records.h"

namespace {

using sentrel::store::AppStore;
using sentrel::store::Verdict;

Verdict typical_verdict() {
  Verdict v;
  v.id = "3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718";
  v.ts = 1'700'000'123'456;
  v.verdict = "danger";
  v.confidence = 0.93;
  v.category = "phishing";
  v.summary =
      "This page imitates your bank's login and asks for a one-time code \xe2\x80\x94 "
      "do not enter it.";
  v.recommended_action = "Close the tab and open your bank's site from a bookmark.";
  v.evidence = {"Address bar shows paypa1-secure.com, not the bank's domain",
                "Form asks for the SMS code \"to verify your identity\"",
                "Countdown timer pressures the user"};
  v.intervene = true;
  v.source = "auto";
  v.engine = "cloud";
  v.model = "qwen/qwen3-vl-8b-instruct";
  return v;
}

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
  [[nodiscard]] std::filesystem::path database() const {
    return root_ / "data" / "io.norva.sentrel" / "sentrel.sqlite3";
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

 private:
  std::filesystem::path root_;
};

void BM_VerdictCompactJson(benchmark::State& state) {
  const Verdict v = typical_verdict();
  for (auto _ : state) {
    std::string text = sentrel::store::to_json(v);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_VerdictCompactJson);

// Fills the alerts table through a second connection, in one transaction.
bool prefill_alerts(const std::filesystem::path& database, std::int64_t rows) {
  sqlite3* db = nullptr;
  bool filled = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(rows) +
      ") INSERT INTO alerts SELECT 'old-' || i, i, 'danger', 0.9, 'phishing', 'summary', "
      "'action', '[\"e\"]', 1, 'auto', 'cloud', 'm', 'none', printf('%064d', i - 1), "
      "printf('%064d', i), NULL FROM n";
  filled = filled &&
           (rows == 0 || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
  sqlite3_close(db);
  return filled;
}

// Argument: alerts already stored. The previous-hash lookup reads the whole table (no
// index), so the cost grows with the history.
void BM_InsertAlert(benchmark::State& state) {
  ScratchHome home;
  auto opened = AppStore::open();
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  if (!prefill_alerts(home.database(), state.range(0))) {
    state.SkipWithError("prefill failed");
    return;
  }
  Verdict v = typical_verdict();
  std::uint64_t n = 0;
  for (auto _ : state) {
    v.id = "alert-" + std::to_string(n);
    v.ts = 1'700'000'000'000 + n++;
    auto stored = (*opened)->insert_alert(v, "none");
    if (!stored) {
      state.SkipWithError(stored.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(stored);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertAlert)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
