#include "cloud/sse_line.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::analyze {

namespace {

// JSON pointer lookup over plain tokens: object members by name, array elements by a
// decimal index without sign or leading zero.
const nlohmann::json* at_pointer(const nlohmann::json& root,
                                 std::initializer_list<std::string_view> tokens) {
  const nlohmann::json* current = &root;
  for (const auto token : tokens) {
    if (current->is_object()) {
      const auto it = current->find(token);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else if (current->is_array()) {
      if (token.empty() || (token.size() > 1 && token.front() == '0')) return nullptr;
      std::size_t index = 0;
      for (const char c : token) {
        if (c < '0' || c > '9') return nullptr;
        index = index * 10 + static_cast<std::size_t>(c - '0');
        if (index > current->size()) return nullptr;
      }
      if (index >= current->size()) return nullptr;
      current = &(*current)[index];
    } else {
      return nullptr;
    }
  }
  return current;
}

}  // namespace

SseLine read_sse_line(std::string_view line) {
  if (!util::is_valid_utf8(line)) return {};
  const std::string_view trimmed = util::trim(line);
  if (trimmed.empty()) return {};
  std::string_view payload = trimmed;
  if (trimmed.size() >= 5 && trimmed.starts_with("data:")) payload = util::trim(trimmed.substr(5));
  if (payload == "[DONE]") return {SseLine::Kind::kDone, {}};

  const auto value = nlohmann::json::parse(payload, nullptr, false);
  if (value.is_discarded()) return {};
  for (const auto* found : {value.is_object() ? at_pointer(value, {"delta"}) : nullptr,
                            at_pointer(value, {"choices", "0", "delta", "content"}),
                            at_pointer(value, {"choices", "0", "message", "content"}),
                            at_pointer(value, {"delta", "text"})}) {
    if (found == nullptr || !found->is_string()) continue;
    auto piece = found->get<std::string>();
    if (piece.empty()) return {};
    return {SseLine::Kind::kPiece, std::move(piece)};
  }
  return {};
}

}  // namespace sentrel::analyze
