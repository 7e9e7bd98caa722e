// The link screening's rules as first written: one label/brand pair at a time, with up
// to two full edit distances per pair. Kept as the oracle that the faster screening in
// src/engine/prefilter.cpp must match finding for finding; it shares only the separately
// tested helpers (levenshtein, normalize_lookalikes, word_boundary_contains) with it.
#include "fakes/prefilter_reference.h"

#include <algorithm>
#include <cstdint>

#include "util/unicode.h"

namespace sentrel::testing::reference_prefilter {

using prefilter::BRANDS;
using prefilter::Finding;
using prefilter::PrefilterResult;
using prefilter::SUSPICIOUS_TLDS;
using prefilter::SuspiciousTld;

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
  result.findings.push_back({std::string(kind), std::string(severity), std::move(detail)});
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower(std::string_view text) {
  if (!is_ascii(text)) return util::to_lower(text);
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The template with its one "{}" replaced by `value`.
std::string with_placeholder(std::string_view text, std::string_view value) {
  const std::size_t at = text.find("{}");
  std::string out;
  out.reserve(text.size() + value.size());
  out.append(text.substr(0, at)).append(value).append(text.substr(at + 2));
  return out;
}

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

// The lower-cased host of any text: scheme prefixes dropped, then the authority without
// its user part and port.
std::string host_of(std::string_view text) {
  std::string_view rest = strip_repeated(strip_repeated(text, "https://"), "http://");
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  rest = rest.substr(0, rest.find(':'));
  return lower(rest);
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = text.find('.', from);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, dot - from));
    from = dot + 1;
  }
}

// A label of the host with its look-alike normalisation.
struct Label {
  std::string_view text;
  std::string norm;
};

bool brand_found(std::string_view label, std::string_view brand, bool short_brand) {
  return short_brand ? prefilter::word_boundary_contains(label, brand)
                     : label.find(brand) != std::string_view::npos;
}

bool label_hits(const Label& label, std::string_view brand) {
  const bool short_brand = brand.size() < 5;
  if (brand_found(label.text, brand, short_brand)) return true;
  if (label.norm != label.text && brand_found(label.norm, brand, short_brand)) return true;
  const std::size_t longer = std::max(label.text.size(), brand.size());
  const std::size_t shorter = std::min(label.text.size(), brand.size());
  if (longer - shorter >= 3) return false;
  const std::uint32_t threshold = short_brand ? 1 : 2;
  std::uint32_t edits = prefilter::levenshtein(label.text, brand);
  if (label.norm != label.text) edits = std::min(edits, prefilter::levenshtein(label.norm, brand));
  return edits >= 1 && edits <= threshold;
}

void check_brands(std::string_view host, PrefilterResult& result) {
  const std::string_view stripped = strip_repeated(host, "www.");
  const std::vector<std::string_view> stripped_parts = split_dots(stripped);
  std::string_view registrable = stripped;
  if (stripped_parts.size() > 2) {
    // The last two parts, as one slice of the host.
    const std::string_view second_last = stripped_parts[stripped_parts.size() - 2];
    registrable = stripped.substr(static_cast<std::size_t>(second_last.data() - stripped.data()));
  }
  const std::string_view reg_label = registrable.substr(0, registrable.find('.'));

  std::vector<Label> labels;
  for (const std::string_view part : split_dots(host)) {
    if (part.empty()) continue;
    labels.push_back({part, prefilter::normalize_lookalikes(part)});
  }

  for (const std::string_view brand : BRANDS) {
    if (reg_label == brand) continue;
    for (const Label& label : labels) {
      if (label.text == brand) continue;
      if (label_hits(label, brand)) {
        add(result, "brand_impersonation", kHigh,
            with_placeholder("Domain looks like an impersonation of \"{}\".", brand));
        break;
      }
    }
  }
}

bool is_dotted_quad(std::string_view host) {
  const std::vector<std::string_view> parts = split_dots(host);
  if (parts.size() != 4) return false;
  return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  });
}

}  // namespace

PrefilterResult check_url(std::string_view text) {
  PrefilterResult result;
  const std::string host = host_of(text);
  if (host.empty()) return result;
  const auto last_dot = host.rfind('.');
  const std::string_view tld = last_dot == std::string::npos
                                   ? std::string_view(host)
                                   : std::string_view(host).substr(last_dot + 1);

  if (text.starts_with("http://")) {
    add(result, "no_https", kMedium,
        "Page served over plain HTTP; any password or card field is exposed.");
  }
  for (const SuspiciousTld& entry : SUSPICIOUS_TLDS) {
    if (tld == entry.tld) {
      add(result, "suspicious_tld", entry.severity,
          with_placeholder(".{} is heavily abused for short-lived phishing kits.", tld));
      break;
    }
  }
  if (host.find("xn--") != std::string::npos || !is_ascii(host)) {
    add(result, "idn_homograph", kHigh,
        "Domain uses internationalized characters mimicking ASCII letters.");
  }
  check_brands(host, result);
  if (host.starts_with('[') || is_dotted_quad(host)) {
    add(result, "ip_host", kHigh, "URL points to a raw IP address, not a domain.");
  }
  const std::size_t labels =
      static_cast<std::size_t>(std::count(host.begin(), host.end(), '.')) + 1;
  if (labels > 4) {
    add(result, "deep_subdomain", kMedium,
        with_placeholder("Unusually deep subdomain chain ({} labels).", std::to_string(labels)));
  }
  return result;
}

}  // namespace sentrel::testing::reference_prefilter
