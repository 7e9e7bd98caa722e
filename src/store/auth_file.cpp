#include "store/auth_file.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "store/settings.h"
#include "store/strict_json.h"
#include "store/text_file.h"

namespace sentrel::store {

namespace {

constexpr std::array<std::string_view, 3> kFields = {"token", "email", "name"};

}  // namespace

std::optional<StoredAuth> read_stored_auth(std::string_view text) {
  const auto value = parse_watching_duplicates(text, kFields);
  if (!value) return std::nullopt;
  std::array<std::string, 3> fields;
  if (value->is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      const auto found = value->find(std::string(kFields[i]));
      if (found == value->end() || !found->is_string()) return std::nullopt;
      fields[i] = found->get<std::string>();
    }
  } else if (value->is_array() && value->size() == kFields.size()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (!(*value)[i].is_string()) return std::nullopt;
      fields[i] = (*value)[i].get<std::string>();
    }
  } else {
    return std::nullopt;
  }
  return StoredAuth{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

std::optional<StoredAuth> load_auth_file() {
  const auto dir = config_dir();
  if (!dir) return std::nullopt;
  const auto text = read_utf8_file(*dir / "auth.json");
  if (!text) return std::nullopt;
  return read_stored_auth(*text);
}

void delete_auth_file() {
  const auto dir = config_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::remove(*dir / "auth.json", ignored);
  std::filesystem::remove(*dir / "auth.tmp", ignored);
}

}  // namespace sentrel::store
