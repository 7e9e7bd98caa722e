#include "engine/prefilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>

#include "engine/brand_match.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::prefilter {

namespace {

constexpr std::string_view kHigh = "high";
constexpr std::string_view kMedium = "medium";

std::uint32_t weight(std::string_view severity) {
  if (severity == kHigh) return 40;
  if (severity == kMedium) return 20;
  return 5;
}

void add(PrefilterResult& result, std::string_view kind, std::string_view severity,
         std::string detail) {
  result.score = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{result.score} + weight(severity), UINT32_MAX));
  // Room for the usual few findings at once rather than growing one by one.
  if (result.findings.capacity() == 0) result.findings.reserve(4);
  result.findings.push_back({std::string(kind), std::string(severity), std::move(detail)});
}

enum class AuthorityByte : unsigned char { kOther, kEnd, kAt, kColon };

constexpr std::array<AuthorityByte, 256> kAuthorityBytes = [] {
  std::array<AuthorityByte, 256> table{};
  table['/'] = table['?'] = table['#'] = AuthorityByte::kEnd;
  table['@'] = AuthorityByte::kAt;
  table[':'] = AuthorityByte::kColon;
  return table;
}();

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// For each byte, the letter a look-alike character stands for. Only ASCII bytes change,
// so multi-byte characters pass through untouched.
constexpr std::array<char, 256> kLookalikes = [] {
  std::array<char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = ascii_lower(static_cast<char>(i));
  table['0'] = 'o';
  table['1'] = table['!'] = table['|'] = 'l';
  table['3'] = 'e';
  table['$'] = 's';
  table['@'] = 'a';
  return table;
}();

char lookalike_of(char c) {
  return kLookalikes[static_cast<unsigned char>(c)];
}

// A text made from another byte by byte, in a buffer on the stack when it is short (hosts
// nearly always are), so that screening a link allocates only for its findings.
class ScratchText {
 public:
  template <class Map>
  ScratchText(std::string_view text, Map map) {
    char* out = local_.data();
    if (text.size() > local_.size()) {
      heap_.resize(text.size());
      out = heap_.data();
    }
    std::transform(text.begin(), text.end(), out, map);
    view_ = std::string_view(out, text.size());
  }
  ScratchText(const ScratchText&) = delete;
  ScratchText& operator=(const ScratchText&) = delete;

  [[nodiscard]] std::string_view view() const { return view_; }

 private:
  std::array<char, 256> local_;
  std::string heap_;
  std::string_view view_;
};

// A detail text with one "{}", split where the value goes when the program is built.
struct Template {
  std::string_view before;
  std::string_view after;

  constexpr explicit Template(std::string_view text)
      : before(text.substr(0, text.find("{}"))), after(text.substr(text.find("{}") + 2)) {}

  [[nodiscard]] std::string with(std::string_view value) const {
    std::string out(before.size() + value.size() + after.size(), '\0');
    char* at = std::copy(before.begin(), before.end(), out.data());
    at = std::copy(value.begin(), value.end(), at);
    std::copy(after.begin(), after.end(), at);
    return out;
  }
};

constexpr Template kTldDetail(".{} is heavily abused for short-lived phishing kits.");
constexpr Template kBrandDetail("Domain looks like an impersonation of \"{}\".");
constexpr Template kDepthDetail("Unusually deep subdomain chain ({} labels).");

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
  while (has_prefix(text, prefix)) text.remove_prefix(prefix.size());
  return text;
}

// The part of any text that names its host: scheme prefixes dropped, then the authority
// (up to the first "/", "?" or "#") after its last "@" and before the first ":" after it.
std::string_view host_part(std::string_view text) {
  const std::string_view rest = strip_repeated(strip_repeated(text, "https://"), "http://");
  std::size_t start = 0;
  std::size_t colon = std::string_view::npos;
  std::size_t end = 0;
  for (; end < rest.size(); ++end) {
    const AuthorityByte byte = kAuthorityBytes[static_cast<unsigned char>(rest[end])];
    if (byte == AuthorityByte::kOther) continue;
    if (byte == AuthorityByte::kEnd) break;
    if (byte == AuthorityByte::kAt) {
      start = end + 1;
      colon = std::string_view::npos;
    } else if (colon == std::string_view::npos) {
      colon = end;
    }
  }
  return rest.substr(start, std::min(end, colon) - start);
}

// Levenshtein distance of `a` and `b` with two reused rows of scratch space. Once every
// entry of a row exceeds `bound` the distance can only be larger, so some value above
// `bound` is answered early.
std::uint32_t distance(std::u32string_view a, std::u32string_view b, std::uint32_t bound,
                       std::vector<std::uint32_t>& rows) {
  if (a == b) return 0;
  if (a.empty()) return static_cast<std::uint32_t>(b.size());
  if (b.empty()) return static_cast<std::uint32_t>(a.size());
  const std::size_t width = b.size() + 1;
  rows.resize(2 * width);
  std::uint32_t* previous = rows.data();
  std::uint32_t* current = rows.data() + width;
  std::iota(previous, previous + width, 0U);
  for (std::size_t i = 0; i < a.size(); ++i) {
    current[0] = static_cast<std::uint32_t>(i + 1);
    std::uint32_t row_min = current[0];
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::uint32_t substitute = previous[j] + (a[i] == b[j] ? 0U : 1U);
      current[j + 1] = std::min({previous[j + 1] + 1, current[j] + 1, substitute});
      row_min = std::min(row_min, current[j + 1]);
    }
    if (row_min > bound) return bound + 1;
    std::swap(previous, current);
  }
  return previous[b.size()];
}

// The label before the host's last dot (the whole host without one), after leading
// "www." repetitions: the name under which a brand's own domain is registered.
std::string_view registrable_label(std::string_view host) {
  const std::string_view stripped = strip_repeated(host, "www.");
  const std::size_t last_dot = stripped.rfind('.');
  if (last_dot == std::string_view::npos) return stripped;
  const std::string_view before_last = stripped.substr(0, last_dot);
  const std::size_t previous_dot = before_last.rfind('.');
  return previous_dot == std::string_view::npos ? before_last
                                                : before_last.substr(previous_dot + 1);
}

// What the rules need to know of a host, found in one pass over it.
struct HostShape {
  std::size_t dots = 0;
  bool ascii = true;
  bool has_lookalike = false;  // a character that look-alike normalisation changes
  bool dotted_quad = false;    // four labels, each of ASCII digits only
};

// Classes of a host's bytes, as bits, so one pass can gather them without branching.
enum HostByte : unsigned char {
  kDot = 1,
  kDigit = 2,
  kNonAscii = 4,
  kLookalike = 8,  // changed by look-alike normalisation
};

constexpr std::array<unsigned char, 256> kHostBytes = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto c = static_cast<char>(i);
    table[i] = static_cast<unsigned char>(
        (c == '.' ? kDot : 0) | (c >= '0' && c <= '9' ? kDigit : 0) | (i >= 0x80 ? kNonAscii : 0) |
        (kLookalikes[i] != c ? kLookalike : 0));
  }
  return table;
}();

// Adds one byte of a host to its shape; `previous` is the class of the byte before.
void add_to_shape(HostShape& shape, unsigned byte, unsigned& seen, bool& digits_and_dots,
                  bool& empty_label, unsigned& previous) {
  seen |= byte;
  shape.dots += byte & kDot;
  digits_and_dots &= (byte & (kDot | kDigit)) != 0;
  empty_label |= (byte & previous & kDot) != 0;
  previous = byte;
}

// The lower-cased host of a host part, with its shape. An ASCII host is lower-cased and
// measured in one pass, in a buffer on the stack when it is short (hosts nearly always
// are); any other goes through full Unicode lower-casing.
class Host {
 public:
  explicit Host(std::string_view part) {
    if (part.size() <= local_.size() && measure(part, local_.data())) {
      text_ = std::string_view(local_.data(), part.size());
      return;
    }
    heap_ = util::to_lower(part);
    shape_ = HostShape{};
    measure(heap_, nullptr);
    text_ = heap_;
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  [[nodiscard]] std::string_view text() const { return text_; }
  [[nodiscard]] const HostShape& shape() const { return shape_; }

 private:
  // Fills shape_ from `text`, writing it lower-cased to `lowered` unless that is null.
  // False, with shape_ unfinished, when `lowered` is given and `text` is not ASCII.
  bool measure(std::string_view text, char* lowered) {
    unsigned seen = 0;
    bool digits_and_dots = true;
    bool empty_label = false;
    unsigned previous = kDot;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (lowered != nullptr) lowered[i] = c = ascii_lower(c);
      add_to_shape(shape_, kHostBytes[static_cast<unsigned char>(c)], seen, digits_and_dots,
                   empty_label, previous);
    }
    if (lowered != nullptr && (seen & kNonAscii) != 0) return false;
    empty_label |= (previous & kDot) != 0;
    shape_.ascii = (seen & kNonAscii) == 0;
    shape_.has_lookalike = (seen & kLookalike) != 0;
    shape_.dotted_quad = shape_.dots == 3 && digits_and_dots && !empty_label;
    return true;
  }

  std::array<char, 256> local_;
  std::string heap_;
  std::string_view text_;
  HostShape shape_;
};

void check_brands(std::string_view host, const HostShape& shape, PrefilterResult& result) {
  // Look-alike normalisation maps bytes one to one, so the labels of the normalised host
  // stand at the host's own offsets.
  std::optional<ScratchText> normalized;
  std::string_view norm_host = host;
  if (shape.has_lookalike) {
    norm_host = normalized.emplace(host, [](char c) { return lookalike_of(c); }).view();
  }
  constexpr BrandSet kAllBrands = (BrandSet{1} << BRANDS.size()) - 1;
  // No finding for the brand whose own domain this is.
  BrandSet hits =
      impersonated_brands(host, norm_host, kAllBrands & ~brand_named(registrable_label(host)));
  while (hits != 0) {
    const std::string_view brand = BRANDS[static_cast<std::size_t>(std::countr_zero(hits))];
    hits &= hits - 1;
    add(result, "brand_impersonation", kHigh, kBrandDetail.with(brand));
  }
}

// check_url's findings appended to `result`, its weights added to the score. Adding with a
// cap at the largest score gives the same total whether each string's score is capped
// first or not.
void check_into(std::string_view text, PrefilterResult& result) {
  const Host host_text(host_part(text));
  const std::string_view host = host_text.text();
  if (host.empty()) return;
  const auto last_dot = host.rfind('.');
  const std::string_view tld =
      last_dot == std::string_view::npos ? host : host.substr(last_dot + 1);

  if (has_prefix(text, "http://")) {
    add(result, "no_https", kMedium,
        "Page served over plain HTTP; any password or card field is exposed.");
  }
  for (const SuspiciousTld& entry : SUSPICIOUS_TLDS) {
    if (same_text(tld, entry.tld)) {
      add(result, "suspicious_tld", entry.severity, kTldDetail.with(tld));
      break;
    }
  }
  const HostShape& shape = host_text.shape();
  if (host.find("xn--") != std::string_view::npos || !shape.ascii) {
    add(result, "idn_homograph", kHigh,
        "Domain uses internationalized characters mimicking ASCII letters.");
  }
  check_brands(host, shape, result);
  if (host.starts_with('[') || shape.dotted_quad) {
    add(result, "ip_host", kHigh, "URL points to a raw IP address, not a domain.");
  }
  const std::size_t labels = shape.dots + 1;
  if (labels > 4) add(result, "deep_subdomain", kMedium, kDepthDetail.with(std::to_string(labels)));
}

}  // namespace

PrefilterResult check_url(std::string_view text) {
  PrefilterResult result;
  check_into(text, result);
  return result;
}

PrefilterResult screen_context(const std::vector<std::string>& context) {
  PrefilterResult total;
  for (const std::string& entry : context) check_into(entry, total);
  return total;
}

std::string normalize_lookalikes(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lookalike_of(c);
  return out;
}

bool word_boundary_contains(std::string_view haystack, std::string_view needle) {
  const auto is_boundary = [](char c) { return c == '-' || c == '.' || c == '_'; };
  std::size_t from = 0;
  while (from <= haystack.size()) {
    const std::size_t at = haystack.find(needle, from);
    if (at == std::string_view::npos) return false;
    const std::size_t end = at + needle.size();
    const bool before_ok = at == 0 || is_boundary(haystack[at - 1]);
    const bool after_ok = end == haystack.size() || is_boundary(haystack[end]);
    if (before_ok && after_ok) return true;
    // Stepping one byte is the same as one character here: a needle that begins with a
    // lead byte can never match at a continuation byte.
    from = at + 1;
  }
  return false;
}

std::uint32_t levenshtein(std::string_view a, std::string_view b) {
  const std::vector<char32_t> a_points = util::code_points(a);
  const std::vector<char32_t> b_points = util::code_points(b);
  std::vector<std::uint32_t> scratch;
  return distance({a_points.data(), a_points.size()}, {b_points.data(), b_points.size()},
                  UINT32_MAX, scratch);
}

}  // namespace sentrel::prefilter
