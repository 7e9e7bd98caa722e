#pragma once

#include <string_view>

#include "engine/prefilter.h"

namespace sentrel::testing::reference_prefilter {

// prefilter::check_url as it was first written, kept as the oracle of the differential
// test and of the screening fuzzer.
[[nodiscard]] prefilter::PrefilterResult check_url(std::string_view text);

}  // namespace sentrel::testing::reference_prefilter
