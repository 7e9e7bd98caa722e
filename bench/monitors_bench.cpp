// The monitors' pure work at sizes well beyond a real machine's: grading a large
// package inventory against a large catalog, reading large tool outputs, classifying
// a clipboard full of links.
#include <benchmark/benchmark.h>

#include <string>

#include "monitors/network_parsers.h"
#include "monitors/phish_classifier.h"
#include "monitors/supplychain.h"
#include "platform/system_clock.h"

namespace {

using namespace sentrel;

std::string inventory(int packages) {
  std::string out;
  for (int i = 0; i < packages; ++i) {
    out += R"({"record_type":"package","ecosystem":"npm","normalized_name":"pkg-)" +
           std::to_string(i) + R"(","version":"1.)" + std::to_string(i % 7) +
           R"(.0","source_file":"/srv/app/node_modules/pkg/package.json"})"
           "\n";
    if (i % 10 == 0)
      out += R"({"record_type":"extension","id":"x"})"
             "\n";
  }
  return out;
}

std::string catalog(int entries) {
  std::string out = R"({"schema_version":"0.1.0","entries":[)";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) out += ',';
    out += R"({"id":"ADV-)" + std::to_string(i) +
           R"(","name":"Advisory","ecosystem":"NPM","package":"pkg-)" + std::to_string(i * 3) +
           R"(","versions":["1.0.0","1.1.0","1.2.0"],"severity":"high"})";
  }
  return out + "]}";
}

void BM_SupplyChainBuildResult(benchmark::State& state) {
  const auto packages = static_cast<int>(state.range(0));
  const std::string scanner = inventory(packages);
  const std::string entries = catalog(packages / 2);
  for (auto _ : state) {
    auto result = supplychain::build_result(scanner, entries);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * packages);
}
BENCHMARK(BM_SupplyChainBuildResult)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NetworkParsers(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  std::string arp;
  std::string lsof = "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n";
  for (int i = 0; i < lines; ++i) {
    arp += "? (10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
           ") at b8:27:eb:" + std::to_string(i % 10) + ":2:3 on en0 ifscope [ethernet]\n";
    lsof += "proc" + std::to_string(i % 50) +
            " 1 user 4u IPv4 0x5f3c 0t0 TCP *:" + std::to_string(1024 + i) + " (LISTEN)\n";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(network::parse_arp(arp));
    benchmark::DoNotOptimize(network::parse_ports(lsof));
  }
  state.SetItemsProcessed(state.iterations() * lines * 2);
}
BENCHMARK(BM_NetworkParsers)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ClassifyLinks(benchmark::State& state) {
  platform::SystemClock clock;
  const std::string links[] = {"https://www.example.com/some/long/path?query=1",
                               "https://bit.ly/3xYz", "https://accounts.g00gle.com/login",
                               "https://docs.rust-lang.org/std/", "http://free-prize.click/"};
  for (auto _ : state) {
    for (const auto& link : links) benchmark::DoNotOptimize(phishsim::classify(link, clock));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ClassifyLinks);

}  // namespace

BENCHMARK_MAIN();
