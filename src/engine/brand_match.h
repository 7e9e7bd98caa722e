#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sentrel::prefilter {

// A set of brands: bit i stands for BRANDS[i].
using BrandSet = std::uint64_t;

// Whether `text` starts with `prefix`, compared in place: the screening's texts are so
// short that a call to memcmp costs more than the comparison.
[[nodiscard]] inline bool has_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

[[nodiscard]] inline bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && has_prefix(a, b);
}

// The brand whose word equals `text` exactly, as a set of at most one brand.
[[nodiscard]] BrandSet brand_named(std::string_view text);

// Which of the `wanted` brands some label of `host` impersonates. `norm_host` is
// normalize_lookalikes(host), whose labels stand at the same offsets. A label hits a
// brand it is not equal to when it contains the brand (a short brand only between word
// boundaries), when its look-alike normalisation differs from it and contains the brand,
// or when its byte length is within two of the brand's and it or its normalisation is one
// to two edits away from the brand (one edit for a short brand).
[[nodiscard]] BrandSet impersonated_brands(std::string_view host, std::string_view norm_host,
                                           BrandSet wanted);

}  // namespace sentrel::prefilter
