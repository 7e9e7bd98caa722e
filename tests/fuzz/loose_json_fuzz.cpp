// Feeds arbitrary model answers to the loose JSON reader and the verdict builder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/model_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = sentrel::analyze::parse_loose_json(text);
  if (!value) return 0;
  const auto verdict = sentrel::analyze::value_to_verdict(*value, "m");
  if (!(verdict.confidence >= 0.0 && verdict.confidence <= 1.0)) __builtin_trap();
  if (verdict.intervene && (verdict.verdict != "danger" || verdict.confidence < 0.85)) {
    __builtin_trap();
  }
  return 0;
}
