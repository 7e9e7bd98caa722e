#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "store/records.h"
#include "util/result.h"

namespace sentrel::analyze {

// The JSON value in a loosely formed model answer: the text itself, the text inside a
// code fence, or the part from its first "{" to its last "}". Any JSON value may come
// back, not only an object. Error: "could not parse verdict JSON: " + the first 200
// characters of the text.
[[nodiscard]] Result<nlohmann::json> parse_loose_json(std::string_view text);

// A Verdict from a model answer, never failing: members that are missing or of another
// type take their defaults, confidence is clamped to 0..1, intervene is decided here
// ("danger" with confidence >= 0.85) and the answer's own id, ts, source, engine, model
// and intervene are ignored. Fresh id, ts now, source "auto", engine "cloud".
[[nodiscard]] store::Verdict value_to_verdict(const nlohmann::json& value, std::string_view model);

}  // namespace sentrel::analyze
