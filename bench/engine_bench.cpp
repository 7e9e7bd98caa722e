// The local, per-check work of the protection engine: reading links out of the clipboard
// text, the sensitive-surface test and the link screening, alone and together, and the
// screening of a large batch of links.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/prefilter.h"
#include "engine/sensitive.h"

namespace {

using namespace sentrel;

const std::string kAppName = "Google Chrome";

// A clipboard of about one kilobyte: prose with three links of different kinds.
std::string clipboard_text() {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "Please review the attached statement before Friday. ";
  text += "https://secure-paypa1.account-verify.top/login?session=8842 ";
  text += "and the portal http://192.168.4.20/admin or https://docs.example.com/q3/report.pdf ";
  for (int i = 0; i < 8; ++i) text += "Thanks, the finance team. ";
  return text;
}

std::vector<std::string> context_of(const std::string& clipboard) {
  std::vector<std::string> context{kAppName};
  for (auto& link : engine::extract_links(clipboard)) context.push_back(std::move(link));
  return context;
}

void BM_ExtractLinks(benchmark::State& state) {
  const std::string text = clipboard_text();
  for (auto _ : state) benchmark::DoNotOptimize(engine::extract_links(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractLinks);

void BM_ShouldSuppress(benchmark::State& state) {
  const std::vector<std::string> context = context_of(clipboard_text());
  for (auto _ : state)
    benchmark::DoNotOptimize(sensitive::should_suppress(kAppName, context, false));
}
BENCHMARK(BM_ShouldSuppress);

void BM_ScreenContext(benchmark::State& state) {
  const std::vector<std::string> context = context_of(clipboard_text());
  for (auto _ : state) benchmark::DoNotOptimize(prefilter::screen_context(context));
}
BENCHMARK(BM_ScreenContext);

// Everything a check does locally before it decides whether to escalate.
void BM_LocalPartOfACycle(benchmark::State& state) {
  const std::string text = clipboard_text();
  for (auto _ : state) {
    const std::vector<std::string> context = context_of(text);
    benchmark::DoNotOptimize(sensitive::should_suppress(kAppName, context, false));
    benchmark::DoNotOptimize(prefilter::screen_context(context));
  }
}
BENCHMARK(BM_LocalPartOfACycle);

// A mixed batch: clean links, brand look-alikes, abused TLDs, IP hosts, deep chains and
// internationalised hosts, so every rule (and the edit distances) does real work.
std::vector<std::string> link_batch(std::size_t count) {
  const std::vector<std::string> shapes = {
      "https://www.example.com/path/{}",
      "https://login-paypa1.{}.top/verify",
      "http://10.0.{}.7/admin",
      "https://a.b.c.{}.example.net/x",
      "https://xn--pple-43d{}.com/",
      "https://dropbax{}.io/share",
      "https://\xd1\x80\xd0\xb0ypal{}.com/",
      "https://news.site{}.org/article?id=42",
  };
  std::vector<std::string> links;
  links.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string link = shapes[i % shapes.size()];
    link.replace(link.find("{}"), 2, std::to_string(i % 250));
    links.push_back(std::move(link));
  }
  return links;
}

void BM_ScreenLinkBatch(benchmark::State& state) {
  const std::vector<std::string> links = link_batch(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(prefilter::screen_context(links));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScreenLinkBatch)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
