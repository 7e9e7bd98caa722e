#include "shell/shortcut.h"

#include <string>

namespace sentrel::lib {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::uint32_t> modifier_of(std::string_view word) {
  const std::string name = lower(word);
  if (name == "cmdorctrl" || name == "commandorcontrol") return platform::cmd_or_ctrl_modifier();
  if (name == "ctrl" || name == "control") return platform::kModControl;
  if (name == "shift") return platform::kModShift;
  if (name == "alt" || name == "option") return platform::kModAlt;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") {
    return platform::kModSuper;
  }
  return std::nullopt;
}

}  // namespace

Result<platform::Shortcut> parse_shortcut(std::string_view accelerator) {
  const auto invalid = [&] { return fail("invalid shortcut '" + std::string(accelerator) + "'"); };
  platform::Shortcut shortcut;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = accelerator.find('+', start);
    const std::string_view word = accelerator.substr(start, plus - start);
    if (word.empty()) return invalid();
    if (plus == std::string_view::npos) {
      if (modifier_of(word)) return invalid();
      if (word.size() == 1) {
        const char c = word[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
          return invalid();
        }
        shortcut.key = std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      } else {
        std::string key = lower(word);
        key[0] = static_cast<char>(key[0] - 'a' + 'A');
        if (key != "Space" && key != "Tab" && key != "Escape" && key != "Return") return invalid();
        shortcut.key = key;
      }
      return shortcut;
    }
    const auto modifier = modifier_of(word);
    if (!modifier) return invalid();
    shortcut.modifiers |= *modifier;
    start = plus + 1;
  }
}

}  // namespace sentrel::lib
