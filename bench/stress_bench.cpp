// The whole back end under a crowd of calls: 1,000 mixed commands routed the way the
// shell routes them, beside the protection loop (every 2000 ms) and the clipboard
// watcher, with 100 quick stop/start pairs among them and system tools that take their
// time. The runtime has 4 task threads (the recording handle's). It measures how long
// the calls wait for their answers; it asserts nothing, but reports calls never answered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.h"
#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "fakes/recording_app_handle.h"
#include "fakes/temp_home.h"
#include "monitors/phishsim.h"
#include "store/app_store.h"

namespace {

using namespace sentrel;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 1000;
constexpr int kStopStartPairs = 100;
constexpr auto kCallSpacing = std::chrono::milliseconds(10);
constexpr auto kAnswerLimit = std::chrono::minutes(10);

// Tools that answer like the real ones do on a busy machine: a fifth of a second each,
// the supply-chain scanner a whole second.
void install_slow_tools(testing::FakeTools& tools) {
  const std::string pause = "sleep 0.2; ";
  tools.add("screencapture", pause + "for last; do :; done; printf 'PNG' > \"$last\"");
  tools.add("sips", pause + "cp \"$3\" \"$5\"");
  tools.add("osascript", pause + "echo Safari");
  tools.add("pbpaste", "sleep 0.1; printf 'see https://paypa1.com/login'");
  for (const char* tool : {"arp", "scutil", "system_profiler", "lsof"}) tools.add(tool, pause);
  for (const char* tool : {"fdesetup", "defaults", "csrutil", "spctl", "systemsetup"}) {
    tools.add(tool, pause + "echo enabled");
  }
  tools.add("quillfen", "sleep 1; printf '{\"record_type\":\"scan_started\"}\\n'");
}

// The calls, in turn: quick ones that wait for no tool or request, and ones that do. The
// ones that capture the screen also wait for each other: captures use fixed files and
// take turns.
struct CallKind {
  const char* name;
  json args;
  bool quick;
};

std::vector<CallKind> call_mix() {
  return {
      {"sentrel_status", json::object(), true},
      {"sentrel_get_thoughts", json::object(), true},
      {"sentrel_check_now", json::object(), false},
      {"sentrel_get_alerts", {{"limit", 20}}, true},
      {"sentrel_network_scan", json::object(), false},
      {"sentrel_get_settings", json::object(), true},
      {"machine_check", json::object(), false},
      {"sentrel_get_egress_log", json::object(), true},
      {"sentrel_supplychain_scan", json::object(), false},
      {"sentrel_chat_sessions", json::object(), true},
      {"sentrel_capture_once", json::object(), false},
      {"sentrel_check_permission", {{"kind", "screen"}}, true},
      {"sentrel_request_permission", {{"kind", "screen"}}, false},
      {"sentrel_get_supplychain", json::object(), true},
  };
}

// Answer times of the routed calls.
class Answers {
 public:
  void sent(std::size_t index, const CallKind& kind) {
    std::lock_guard lock(mutex_);
    if (calls_.size() <= index) calls_.resize(index + 1);
    calls_[index] = {kind.name, kind.quick, Clock::now(), {}, false};
  }
  void answered(std::size_t index) {
    std::lock_guard lock(mutex_);
    calls_[index].answered_at = Clock::now();
    calls_[index].answered = true;
    ++answered_;
    changed_.notify_all();
  }
  bool wait_for_all(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kAnswerLimit, [&] { return answered_ >= count; });
  }

  struct Figures {
    std::size_t answered = 0;
    double worst_ms = 0;
    double worst_quick_ms = 0;
    double median_ms = 0;
    std::map<std::string, double> worst_by_name;
  };
  Figures figures() {
    std::lock_guard lock(mutex_);
    Figures out;
    std::vector<double> waits;
    for (const auto& call : calls_) {
      if (!call.answered) continue;
      const double ms =
          std::chrono::duration<double, std::milli>(call.answered_at - call.sent_at).count();
      waits.push_back(ms);
      out.worst_ms = std::max(out.worst_ms, ms);
      if (call.quick) out.worst_quick_ms = std::max(out.worst_quick_ms, ms);
      double& worst = out.worst_by_name[call.name];
      worst = std::max(worst, ms);
    }
    out.answered = waits.size();
    if (!waits.empty()) {
      std::nth_element(waits.begin(), waits.begin() + waits.size() / 2, waits.end());
      out.median_ms = waits[waits.size() / 2];
    }
    return out;
  }

 private:
  struct Call {
    std::string name;
    bool quick = false;
    Clock::time_point sent_at;
    Clock::time_point answered_at;
    bool answered = false;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  std::size_t answered_ = 0;
};

void BM_MixedCommandsBesideTheLoop(benchmark::State& state) {
  for (auto _ : state) {
    // Environment first: the handle starts its threads, which must see it final.
    testing::TempHome home;
    testing::FakeTools tools;
    install_slow_tools(tools);
    testing::FakeService service;
    service.on("HEAD", "/", testing::Reply::text(200, ""));
    service.on("GET", "/api/sentrel/exposure-catalog",
               testing::Reply::json(200, R"({"schema_version":"0.1.0","entries":[]})"));
    Answers answers;  // outlives the handle, whose threads answer into it
    testing::RecordingAppHandle app;
    app.set_store(store::AppStore::open().value());
    app.set_side_program("quillfen", tools.path_of("quillfen").string());
    phishsim::PhishSimRunner watcher;
    *watcher.running = true;
    watcher.spawn(app);

    std::size_t sent = 0;
    const auto call = [&](const CallKind& kind) {
      const std::size_t index = sent++;
      answers.sent(index, kind);
      platform::CommandCall routed{
          kind.name, kind.args, "main",
          [&answers, index](Result<std::string>) { answers.answered(index); }};
      dispatch_command(app, std::move(routed));
    };
    // A start waits for its Screen Recording probe, a capture.
    const CallKind start{"sentrel_start", {{"interval_ms", 2000}}, false};
    const CallKind stop{"sentrel_stop", json::object(), true};
    const auto mix = call_mix();

    call(start);
    const int pair_every = kCalls / kStopStartPairs;
    for (int i = 0; i < kCalls; ++i) {
      if (i % pair_every == pair_every - 1) {
        call(stop);
        call(start);
      }
      call(mix[static_cast<std::size_t>(i) % mix.size()]);
      std::this_thread::sleep_for(kCallSpacing);
    }
    const bool all = answers.wait_for_all(sent);
    const Answers::Figures figures = answers.figures();
    state.counters["calls"] = static_cast<double>(sent);
    state.counters["answered"] = static_cast<double>(figures.answered);
    state.counters["worst_ms"] = figures.worst_ms;
    state.counters["worst_quick_ms"] = figures.worst_quick_ms;
    state.counters["median_ms"] = figures.median_ms;
    for (const auto& [name, worst] : figures.worst_by_name) {
      std::fprintf(stderr, "worst %-28s %9.1f ms\n", name.c_str(), worst);
    }
    if (!all) state.SkipWithError("calls left unanswered");

    dispatch_command(app, {"sentrel_stop", json::object(), "main", nullptr});
  }
}
BENCHMARK(BM_MixedCommandsBesideTheLoop)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
