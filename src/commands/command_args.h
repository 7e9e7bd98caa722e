#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/settings.h"
#include "util/result.h"

namespace sentrel::commands {

// Reads the members of one command call's argument object by key, each as the kind the
// command names. Every reader fails with a text naming the command and the key:
// "invalid args `<key>` for command `<command>`: <what was wrong>". An argument object
// that is not a JSON object counts as one without members. `args_text`, when given, is
// the object's own text; both must outlive the reader.
class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args, std::string_view args_text = {});

  // A JSON integer from 0 to 2^64 - 1 (no fraction, no exponent). Absent or null: error.
  [[nodiscard]] Result<std::uint64_t> u64(std::string_view key) const;
  // A JSON integer from 0 to 4,294,967,295. Absent or null: error.
  [[nodiscard]] Result<std::uint32_t> u32(std::string_view key) const;
  // A JSON string. Absent or null: error.
  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  // true or false. Absent or null: error.
  [[nodiscard]] Result<bool> boolean(std::string_view key) const;
  // Any JSON value; null is accepted as null. Absent: error.
  [[nodiscard]] Result<nlohmann::json> value(std::string_view key) const;
  // The settings record as its reader accepts it, read from the member's own text when
  // there is one (a repeated key is refused); the reader's text follows the prefix.
  [[nodiscard]] Result<store::SentrelSettings> settings(std::string_view key) const;

  // The optional forms: an absent key or null gives none; anything else must be of the kind.
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
  [[nodiscard]] Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  [[nodiscard]] Result<std::optional<nlohmann::json>> optional_value(std::string_view key) const;

  [[nodiscard]] std::string_view command() const { return command_; }

 private:
  // The member, or null when the key is absent.
  [[nodiscard]] const nlohmann::json* find(std::string_view key) const;
  [[nodiscard]] bool is_absent_or_null(std::string_view key) const;
  [[nodiscard]] tl::unexpected<std::string> error(std::string_view key,
                                                  std::string_view problem) const;
  [[nodiscard]] Result<std::uint64_t> unsigned_integer(std::string_view key, std::uint64_t max,
                                                       std::string_view kind) const;

  std::string command_;
  const nlohmann::json& args_;
  std::string_view args_text_;
};

}  // namespace sentrel::commands
