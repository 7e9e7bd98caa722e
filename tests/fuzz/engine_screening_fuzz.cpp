// Clipboard text and application names are outside input: the link scanner, the
// sensitive-surface test and the link screening must accept any bytes. The scanner is
// also checked against PCRE2 running the same pattern with Unicode white space, and the
// screening against its first implementation (tests/fakes/prefilter_reference).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/links.h"
#include "engine/prefilter.h"
#include "engine/sensitive.h"
#include "fakes/prefilter_reference.h"
#include "util/utf8.h"

namespace {

using namespace sentrel;

// PCRE2's Unicode \s also takes U+180E, which is no longer white space in Unicode; the
// scanner follows the White_Space property, so that character is left out of the
// comparison.
bool has_mongolian_vowel_separator(std::string_view text) {
  return text.find("\xe1\xa0\x8e") != std::string_view::npos;
}

std::vector<std::string> pcre2_links(const std::string& text) {
  static pcre2_code* const code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const auto* pattern = reinterpret_cast<PCRE2_SPTR>("https?://[^\\s'\"<>]+");
    return pcre2_compile(pattern, PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &error, &offset,
                         nullptr);
  }();
  if (code == nullptr) std::abort();
  std::vector<std::string> links;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  PCRE2_SIZE from = 0;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  while (from <= text.size() &&
         pcre2_match(code, subject, text.size(), from, 0, match, nullptr) > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
    links.push_back(text.substr(ovector[0], ovector[1] - ovector[0]));
    from = ovector[1];
  }
  pcre2_match_data_free(match);
  return links;
}

void check_links(std::string_view input) {
  const std::vector<std::string> links = engine::extract_links(input);
  for (const std::string& link : links) {
    const bool secure = link.starts_with("https://");
    if (!secure && !link.starts_with("http://")) std::abort();
    if (link.size() <= (secure ? 8u : 7u)) std::abort();
    if (!util::is_valid_utf8(link)) std::abort();
  }
  const std::string valid = util::decode_lossy(input);
  if (!has_mongolian_vowel_separator(valid) && pcre2_links(valid) != links) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_links(input);

  const prefilter::PrefilterResult one = prefilter::check_url(input);
  const prefilter::PrefilterResult reference = testing::reference_prefilter::check_url(input);
  if (one.findings != reference.findings || one.score != reference.score) std::abort();
  std::uint32_t sum = 0;
  for (const prefilter::Finding& finding : one.findings) {
    sum += finding.severity == "high" ? 40 : 20;
  }
  if (sum != one.score) std::abort();

  // The input split at line feeds: an application name followed by context strings.
  std::vector<std::string> context;
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    context.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  (void)prefilter::screen_context(context);
  (void)sensitive::should_suppress(context.front(), context, false);

  if (size <= 64) {
    const std::string_view half_a = input.substr(0, size / 2);
    const std::string_view half_b = input.substr(size / 2);
    if (prefilter::levenshtein(half_a, half_b) != prefilter::levenshtein(half_b, half_a)) {
      std::abort();
    }
    (void)prefilter::word_boundary_contains(half_a, half_b);
    (void)prefilter::normalize_lookalikes(input);
  }
  return 0;
}
