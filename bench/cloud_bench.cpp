// Throughput of the cloud client's parsers: one chat event line and one loose model
// answer in its three shapes (plain, fenced, wrapped in prose).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cloud/model_answer.h"
#include "cloud/sse_line.h"

namespace {

using sentrel::analyze::parse_loose_json;
using sentrel::analyze::read_sse_line;

void BM_SseChunkLine(benchmark::State& state) {
  const std::string line =
      R"(data: {"id":"gen-1","object":"chat.completion.chunk","choices":[{"index":0,"delta":{"content":"Those links point to a lookalike domain."},"finish_reason":null}]})";
  for (auto _ : state) benchmark::DoNotOptimize(read_sse_line(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SseChunkLine);

void BM_LooseJson(benchmark::State& state) {
  const std::string object =
      R"({"verdict":"suspicious","confidence":0.72,"category":"phishing_login","summary":"The sign-in page is on a lookalike domain.","recommended_action":"Close the tab and open the site from a bookmark.","evidence":["domain micros0ft-login.example","urgent banner"],"intervene":false})";
  const std::vector<std::string> answers = {
      object, "```json\n" + object + "\n```",
      "Here is my assessment of the screenshot.\n" + object + "\nLet me know if you need more."};
  const std::string& answer = answers[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(parse_loose_json(answer));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_LooseJson)->Arg(0)->Arg(1)->Arg(2);
}  // namespace

BENCHMARK_MAIN();
