#include "store/strict_json.h"

#include <algorithm>
#include <set>
#include <string>

namespace sentrel::store {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Walks the text once without building anything: remembers the keys of the top-level
// object that it is told to watch and stops at the first repeat or syntax error.
class DuplicateWatcher final : public nlohmann::json_sax<Json> {
 public:
  explicit DuplicateWatcher(std::span<const std::string_view> watched) : watched_(watched) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }

  bool start_object(std::size_t) override {
    if (depth_ == 0) top_is_object_ = true;
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }

  bool key(string_t& name) override {
    if (depth_ != 1 || !top_is_object_) return true;
    if (std::find(watched_.begin(), watched_.end(), name) == watched_.end()) return true;
    if (!seen_.insert(name).second) {
      error_ = "duplicate field `" + name + "`";
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::span<const std::string_view> watched_;
  std::set<std::string, std::less<>> seen_;
  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  std::string error_;
};

}  // namespace

Result<Json> parse_watching_duplicates(std::string_view text,
                                       std::span<const std::string_view> watched) {
  // The parser silently skips a leading UTF-8 byte-order mark, but it is not white space,
  // and only white space may surround the value.
  if (text.starts_with(kUtf8ByteOrderMark)) return fail("byte-order mark before the value");
  DuplicateWatcher watcher(watched);
  if (!Json::sax_parse(text, &watcher)) {
    return fail(watcher.error().empty() ? std::string("invalid JSON") : watcher.error());
  }
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail("invalid JSON");
  return value;
}

const char* json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() < 0 ? "negative integer" : "integer";
    case Json::value_t::number_float:
      return "floating-point number";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    case Json::value_t::binary:
      return "binary";
    case Json::value_t::discarded:
      return "invalid value";
  }
  return "invalid value";
}

}  // namespace sentrel::store
