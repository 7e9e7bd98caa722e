#include "util/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <vector>

#include "util/utf8.h"

namespace sentrel::util {

namespace {

// Text in UTF-16 for ICU: in a buffer on the stack when it is short, else on the heap.
class Utf16Buffer {
 public:
  UChar* reserve(std::size_t length) {
    if (length <= local_.size()) return local_.data();
    heap_.resize(length);
    return heap_.data();
  }

 private:
  std::array<UChar, 256> local_;
  std::vector<UChar> heap_;
};

}  // namespace

std::string to_lower(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Full lower-casing changes no ASCII character but the capitals A to Z.
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string replaced;
  std::string_view valid = text;
  if (!is_valid_utf8(text)) valid = replaced = decode_lossy(text);
  const auto valid_length = static_cast<int32_t>(valid.size());

  // Each step is tried in a buffer of a likely size first; ICU reports the size it needs
  // when that is too small, and the step runs once more.
  UErrorCode status = U_ZERO_ERROR;
  Utf16Buffer utf16;
  int32_t utf16_capacity = valid_length + 1;  // never more UTF-16 units than UTF-8 bytes
  int32_t utf16_length = 0;
  UChar* source = utf16.reserve(static_cast<std::size_t>(utf16_capacity));
  u_strFromUTF8(source, utf16_capacity, &utf16_length, valid.data(), valid_length, &status);
  if (U_FAILURE(status)) return std::string(valid);

  Utf16Buffer lowered;
  int32_t lower_capacity = utf16_length + 16;
  UChar* lower = lowered.reserve(static_cast<std::size_t>(lower_capacity));
  int32_t lower_length = u_strToLower(lower, lower_capacity, source, utf16_length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    lower_capacity = lower_length + 1;
    lower = lowered.reserve(static_cast<std::size_t>(lower_capacity));
    lower_length = u_strToLower(lower, lower_capacity, source, utf16_length, "", &status);
  }
  if (U_FAILURE(status)) return std::string(valid);

  // At most three UTF-8 bytes per UTF-16 unit.
  std::string out(static_cast<std::size_t>(lower_length) * 3, '\0');
  int32_t out_length = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, lower, lower_length,
              &status);
  if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
  if (U_FAILURE(status)) return std::string(valid);
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

bool is_white_space(char32_t code_point) {
  return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0;
}

bool is_alphanumeric(char32_t code_point) {
  const auto c = static_cast<UChar32>(code_point);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view trim(std::string_view text) {
  // Decode once, remembering where each code point starts, then drop white space at
  // both ends. Invalid bytes are never white space.
  const std::vector<char32_t> points = code_points(text);
  std::vector<std::size_t> starts;
  starts.reserve(points.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() != points.size()) {
    // Stray continuation bytes: fall back to trimming ASCII white space only.
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\v\f\r");
    return text.substr(first, last - first + 1);
  }
  starts.push_back(text.size());
  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && is_white_space(points[begin])) ++begin;
  while (end > begin && is_white_space(points[end - 1])) --end;
  return text.substr(starts[begin], starts[end] - starts[begin]);
}

}  // namespace sentrel::util
