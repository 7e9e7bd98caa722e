#include "cloud/model_answer.h"

#include <algorithm>
#include <string>

#include "util/clock.h"
#include "util/crypto.h"
#include "util/json_read.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::analyze {

namespace {

constexpr std::string_view kFenceWithLanguage = "```json";
constexpr std::string_view kFence = "```";

std::optional<nlohmann::json> try_parse(std::string_view text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string text_or(const nlohmann::json& value, const char* name, const char* fallback) {
  return json::string_member(value, name).value_or(fallback);
}

}  // namespace

Result<nlohmann::json> parse_loose_json(std::string_view text) {
  if (!util::is_valid_utf8(text)) return parse_loose_json(util::decode_lossy(text));
  const std::string_view trimmed = util::trim(text);
  if (auto value = try_parse(trimmed)) return std::move(*value);

  std::string_view stripped = trimmed;
  while (stripped.starts_with(kFenceWithLanguage))
    stripped.remove_prefix(kFenceWithLanguage.size());
  while (stripped.starts_with(kFence)) stripped.remove_prefix(kFence.size());
  while (stripped.ends_with(kFence)) stripped.remove_suffix(kFence.size());
  stripped = util::trim(stripped);
  if (auto value = try_parse(stripped)) return std::move(*value);

  const auto open = stripped.find('{');
  const auto close = stripped.rfind('}');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    if (auto value = try_parse(stripped.substr(open, close - open + 1))) return std::move(*value);
  }
  return fail("could not parse verdict JSON: " + std::string(util::take_chars(text, 200)));
}

store::Verdict value_to_verdict(const nlohmann::json& value, std::string_view model) {
  store::Verdict verdict;
  verdict.id = util::new_uuid_v4();
  verdict.ts = util::unix_ms();
  verdict.verdict = text_or(value, "verdict", "suspicious");
  const auto* confidence = json::find_member(value, "confidence");
  verdict.confidence = std::clamp(
      confidence != nullptr && confidence->is_number() ? confidence->get<double>() : 0.5, 0.0, 1.0);
  verdict.category = text_or(value, "category", "none");
  verdict.summary = text_or(value, "summary", "Analysis returned no summary.");
  verdict.recommended_action =
      text_or(value, "recommended_action", "Stay alert and verify before acting.");
  if (const auto* evidence = json::find_member(value, "evidence");
      evidence != nullptr && evidence->is_array()) {
    for (const auto& item : *evidence) {
      if (item.is_string()) verdict.evidence.push_back(item.get<std::string>());
    }
  }
  // The answer's own "intervene" is not trusted: only a confident danger stops the screen.
  verdict.intervene = verdict.verdict == "danger" && verdict.confidence >= 0.85;
  verdict.source = "auto";
  verdict.engine = "cloud";
  verdict.model = std::string(model);
  return verdict;
}

}  // namespace sentrel::analyze
