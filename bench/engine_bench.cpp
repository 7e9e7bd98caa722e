// The local, per-check work of the protection engine: reading links out of the clipboard
// text, the sensitive-surface test and the link screening, alone and together, and the
// screening of a large batch of links. Each measured routine runs beside a reference:
// link extraction beside PCRE2-JIT running the same pattern and beside glibc's memmem
// finding every "http" of the same text (a floor: a scanner that searches for the scheme
// costs at least that), one link's screening beside an application name's.
#include <benchmark/benchmark.h>
#include <string.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/prefilter.h"
#include "engine/sensitive.h"

namespace {

using namespace sentrel;

const std::string kAppName = "Google Chrome";
const std::string kLink = "https://secure-paypa1.account-verify.top/login?session=8842";

// A clipboard of about one kilobyte: prose with three links of different kinds.
std::string clipboard_text() {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "Please review the attached statement before Friday. ";
  text += kLink + " ";
  text += "and the portal http://192.168.4.20/admin or https://docs.example.com/q3/report.pdf ";
  for (int i = 0; i < 8; ++i) text += "Thanks, the finance team. ";
  return text;
}

// The clipboard text repeated up to `size` bytes (cut at a blank so no link is split).
std::string clipboard_of_size(std::size_t size) {
  const std::string one = clipboard_text();
  std::string text;
  while (text.size() + one.size() <= size) text += one;
  text.append(one, 0, size - text.size());
  const auto blank = text.rfind(' ');
  text.replace(blank, std::string::npos, text.size() - blank, ' ');
  return text;
}

std::vector<std::string> context_of(const std::string& clipboard) {
  std::vector<std::string> context{kAppName};
  for (auto& link : engine::extract_links(clipboard)) context.push_back(std::move(link));
  return context;
}

void BM_ExtractLinks(benchmark::State& state) {
  const std::string text = clipboard_of_size(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::extract_links(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractLinks)->Arg(1024)->Arg(64 * 1024);

// Reference: the same pattern with PCRE2 (UTF + UCP, JIT-compiled once), the same list of
// texts as the result. The subject is checked for valid UTF-8 on the first match only.
void BM_ExtractLinksPcre2Jit(benchmark::State& state) {
  const std::string text = clipboard_of_size(static_cast<std::size_t>(state.range(0)));
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>("https?://[^\\s'\"<>]+"), PCRE2_ZERO_TERMINATED,
                    PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (code == nullptr || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
    state.SkipWithError("PCRE2 JIT unavailable");
    pcre2_code_free(code);
    return;
  }
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<std::string> links;
    PCRE2_SIZE from = 0;
    std::uint32_t options = 0;
    while (from <= text.size() &&
           pcre2_match(code, subject, text.size(), from, options, match, nullptr) > 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
      links.emplace_back(text, ovector[0], ovector[1] - ovector[0]);
      from = ovector[1];
      options = PCRE2_NO_UTF_CHECK;
    }
    found = links.size();
    benchmark::DoNotOptimize(links);
  }
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  if (found != engine::extract_links(text).size()) state.SkipWithError("PCRE2 found other links");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractLinksPcre2Jit)->Arg(1024)->Arg(64 * 1024);

// Floor: glibc's memmem finding every "http" in the text, nothing else. (The scanner
// searches for the rarer colon with memchr instead, so it can come in under this.)
void BM_ExtractLinksMemmemFloor(benchmark::State& state) {
  const std::string text = clipboard_of_size(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t hits = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (const void* hit = memmem(at, static_cast<std::size_t>(end - at), "http", 4)) {
      ++hits;
      at = static_cast<const char*>(hit) + 4;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractLinksMemmemFloor)->Arg(1024)->Arg(64 * 1024);

// One link (a look-alike host under an abused TLD): every rule runs, two fire.
void BM_CheckUrlLink(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(prefilter::check_url(kLink));
}
BENCHMARK(BM_CheckUrlLink);

// Reference: the application name, a one-label host.
void BM_CheckUrlAppName(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(prefilter::check_url(kAppName));
}
BENCHMARK(BM_CheckUrlAppName);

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
