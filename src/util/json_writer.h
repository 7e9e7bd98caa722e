#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::json {

// Writes JSON text in the system's exact forms:
// - compact: no blank anywhere;
// - pretty: two-space indentation, "key": value, empty arrays as [] on the key's line.
// Keys are written in the order the caller gives them; records rely on that.
class Writer {
 public:
  enum class Style { kCompact, kPretty };
  explicit Writer(Style style = Style::kCompact) : style_(style) {}
  // Writes after `prefix`, into its buffer; room for `capacity` bytes in all is made at once.
  Writer(Style style, std::string prefix, std::size_t capacity)
      : style_(style), out_(std::move(prefix)) {
    out_.reserve(capacity);
  }

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& value(std::string_view text);
  Writer& value(const char* text) { return value(std::string_view(text)); }
  Writer& value(const std::string& text) { return value(std::string_view(text)); }
  Writer& value(bool flag);
  Writer& value(std::uint64_t number);
  Writer& value(std::uint32_t number) { return value(static_cast<std::uint64_t>(number)); }
  Writer& value(std::int64_t number);
  Writer& value(double number);
  Writer& null();
  // A list of texts as an array.
  Writer& value(const std::vector<std::string>& texts);
  // A generic value, objects with their keys in ascending byte order.
  Writer& value(const nlohmann::json& generic);
  // Text that is already JSON, inserted unchanged as one value.
  Writer& raw(std::string_view json_text);

  [[nodiscard]] const std::string& str() const { return out_; }
  [[nodiscard]] std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_and_indent(std::size_t depth);
  void open_level();
  // Closes the innermost level; whether it held nothing.
  bool close_level();

  Style style_;
  std::string out_;
  // Whether each open object or array is still empty, innermost last: the first 64
  // levels as bits, so writing a record allocates nothing for them, deeper ones apart.
  std::size_t depth_ = 0;
  std::uint64_t shallow_empty_ = 0;
  std::vector<bool> deep_empty_;
  bool after_key_ = false;
};

// Appends `text` as a JSON string: \" \\ \b \t \n \f \r, other controls as \u00xx
// (lower-case hex); everything else, U+007F and non-ASCII included, as its bytes.
void append_escaped(std::string& out, std::string_view text);

// A 64-bit float in the record form: null when not finite, 0.0 / -0.0 for zero,
// else the shortest round-trip digits in plain notation for decimal exponents
// -5..15 (always with a fraction part) and scientific notation otherwise (1e-7, 1.25e+20).
std::string format_double(double number);
// format_double's text appended to `out`.
void append_double(std::string& out, double number);

// Compact text of a generic value with object keys in ascending byte order and the
// record number forms.
std::string dump_sorted(const nlohmann::json& generic);

}  // namespace sentrel::json
