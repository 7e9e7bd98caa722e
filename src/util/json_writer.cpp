#include "util/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <system_error>

#include "util/word_bytes.h"

namespace sentrel::json {

namespace {

// Which bytes a JSON string cannot hold as they are: the controls below U+0020, the
// double quote and the backslash.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

// Whether one of the eight bytes of `word` may need an escape: never false when one does
// (a control below U+0020, a double quote or a backslash).
bool may_need_escape(std::uint64_t word) {
  return util::any_byte_below(word, 0x20) || util::any_byte_is(word, '"') ||
         util::any_byte_is(word, '\\');
}

void append_escape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\r':
      out += "\\r";
      break;
    default: {
      const char code[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0f]};
      out.append(code, sizeof code);
    }
  }
}

template <class Integer>
void append_integer(std::string& out, Integer number) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out.append(digits.data(), end);
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  // Runs of bytes that need no escape (nearly all of a text) are copied in one append.
  // They are found eight bytes at a time; a word that holds a byte to escape (or seems
  // to) is looked at byte by byte.
  std::size_t run = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= sizeof(std::uint64_t) &&
        !may_need_escape(util::load_word(text.data() + at))) {
      at += sizeof(std::uint64_t);
      continue;
    }
    const std::size_t word_end = std::min(text.size(), at + sizeof(std::uint64_t));
    for (; at < word_end; ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (!kNeedsEscape[byte]) continue;
      out.append(text.data() + run, at - run);
      append_escape(out, byte);
      run = at + 1;
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

void append_double(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  if (number == 0.0) {
    out += std::signbit(number) ? "-0.0" : "0.0";
    return;
  }

  // Shortest round-trip digits come from to_chars in scientific form: d[.ddd]e±XX.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          std::fabs(number), std::chars_format::scientific);
  if (error != std::errc()) {  // cannot happen for a finite double
    out += "null";
    return;
  }
  const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const auto e_pos = sci.find('e');
  // The significant digits: the first one, then those after the point (if any).
  std::array<char, 24> digit_buffer{};
  std::size_t count = 0;
  for (const char c : sci.substr(0, e_pos)) {
    if (c != '.') digit_buffer[count++] = c;
  }
  const std::string_view digits(digit_buffer.data(), count);
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e_pos + 1);
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                  exp_text.data() + exp_text.size(), exponent);

  if (number < 0) out.push_back('-');
  const auto digit_count = static_cast<int>(count);
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (digit_count <= exponent + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - digit_count), '0');
      out += ".0";
    } else {
      const auto point = static_cast<std::size_t>(exponent + 1);
      out += digits.substr(0, point);
      out.push_back('.');
      out += digits.substr(point);
    }
    return;
  }
  out.push_back(digits[0]);
  if (count > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  append_integer(out, std::abs(exponent));
}

std::string format_double(double number) {
  std::string out;
  append_double(out, number);
  return out;
}

void Writer::newline_and_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

constexpr std::size_t kShallowLevels = 64;

void Writer::open_level() {
  if (depth_ < kShallowLevels) {
    shallow_empty_ |= std::uint64_t{1} << depth_;
  } else {
    deep_empty_.push_back(true);
  }
  ++depth_;
}

bool Writer::close_level() {
  --depth_;
  if (depth_ < kShallowLevels) return ((shallow_empty_ >> depth_) & 1) != 0;
  const bool was_empty = deep_empty_.back();
  deep_empty_.pop_back();
  return was_empty;
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  const std::size_t level = depth_ - 1;
  bool was_empty = false;
  if (level < kShallowLevels) {
    was_empty = ((shallow_empty_ >> level) & 1) != 0;
    shallow_empty_ &= ~(std::uint64_t{1} << level);
  } else {
    was_empty = deep_empty_.back();
    deep_empty_.back() = false;
  }
  if (!was_empty) out_.push_back(',');
  if (style_ == Style::kPretty) newline_and_indent(depth_);
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  open_level();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  open_level();
  return *this;
}

Writer& Writer::end_object() {
  const bool was_empty = close_level();
  if (style_ == Style::kPretty && !was_empty) newline_and_indent(depth_);
  out_.push_back('}');
  return *this;
}

Writer& Writer::end_array() {
  const bool was_empty = close_level();
  if (style_ == Style::kPretty && !was_empty) newline_and_indent(depth_);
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
  append_integer(out_, number);
  return *this;
}

Writer& Writer::value(std::int64_t number) {
  before_value();
  append_integer(out_, number);
  return *this;
}

Writer& Writer::value(double number) {
  before_value();
  append_double(out_, number);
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
