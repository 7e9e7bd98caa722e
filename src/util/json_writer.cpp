#include "util/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <system_error>

namespace sentrel::json {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0f]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

std::string format_double(double number) {
  if (!std::isfinite(number)) return "null";
  if (number == 0.0) return std::signbit(number) ? "-0.0" : "0.0";

  // Shortest round-trip digits come from to_chars in scientific form: d[.ddd]e±XX.
  std::array<char, 64> buffer{};
  const double magnitude = std::fabs(number);
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                    std::chars_format::scientific);
  if (error != std::errc()) return "null";  // cannot happen for a finite double
  const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e_pos + 1);
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                  exp_text.data() + exp_text.size(), exponent);

  std::string out = number < 0 ? "-" : "";
  const auto count = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (count <= exponent + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return out;
  }
  out.push_back(digits[0]);
  if (count > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  out += std::to_string(std::abs(exponent));
  return out;
}

void Writer::newline_and_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (style_ == Style::kPretty) newline_and_indent(levels_.size());
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  levels_.push_back({true});
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  levels_.push_back({false});
  return *this;
}

Writer& Writer::end_object() {
  const bool was_empty = levels_.back().empty;
  levels_.pop_back();
  if (style_ == Style::kPretty && !was_empty) newline_and_indent(levels_.size());
  out_.push_back('}');
  return *this;
}

Writer& Writer::end_array() {
  const bool was_empty = levels_.back().empty;
  levels_.pop_back();
  if (style_ == Style::kPretty && !was_empty) newline_and_indent(levels_.size());
  out_.push_back(']');
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_escaped(out_, name);
  out_ += style_ == Style::kPretty ? ": " : ":";
  after_key_ = true;
  return *this;
}

Writer& Writer::value(std::string_view text) {
  before_value();
  append_escaped(out_, text);
  return *this;
}

Writer& Writer::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
  return *this;
}

Writer& Writer::value(std::uint64_t number) {
  before_value();
  out_ += std::to_string(number);
  return *this;
}

Writer& Writer::value(std::int64_t number) {
  before_value();
  out_ += std::to_string(number);
  return *this;
}

Writer& Writer::value(double number) {
  before_value();
  out_ += format_double(number);
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::value(const std::vector<std::string>& texts) {
  begin_array();
  for (const auto& text : texts) value(text);
  return end_array();
}

Writer& Writer::raw(std::string_view json_text) {
  before_value();
  out_ += json_text;
  return *this;
}

Writer& Writer::value(const nlohmann::json& generic) {
  using Type = nlohmann::json::value_t;
  switch (generic.type()) {
    case Type::null:
    case Type::discarded:
      return null();
    case Type::boolean:
      return value(generic.get<bool>());
    case Type::number_unsigned:
      return value(generic.get<std::uint64_t>());
    case Type::number_integer:
      return value(generic.get<std::int64_t>());
    case Type::number_float:
      return value(generic.get<double>());
    case Type::string:
      return value(generic.get_ref<const std::string&>());
    case Type::binary:
      return null();
    case Type::array:
      begin_array();
      for (const auto& item : generic) value(item);
      return end_array();
    case Type::object: {
      // nlohmann's default object is a std::map, already in ascending byte order;
      // sort explicitly anyway so an ordered_json input is written the same way.
      std::map<std::string, const nlohmann::json*> sorted;
      for (auto it = generic.begin(); it != generic.end(); ++it) sorted[it.key()] = &it.value();
      begin_object();
      for (const auto& [name, member] : sorted) {
        key(name);
        value(*member);
      }
      return end_object();
    }
  }
  return null();
}

std::string dump_sorted(const nlohmann::json& generic) {
  Writer writer;
  writer.value(generic);
  return writer.take();
}

}  // namespace sentrel::json
