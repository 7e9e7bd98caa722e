// Sign-in links and the URL serialisation they go through, on arbitrary bytes. A URL
// that parses serialises to a fixed point (parsing the serialisation gives it back),
// and the link reader always gives valid UTF-8 values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/sign_in_link.h"
#include "shell/url.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto serialized = sentrel::lib::normalize_url(text)) {
    const auto again = sentrel::lib::normalize_url(*serialized);
    if (!again || *again != *serialized) __builtin_trap();
    if (!sentrel::util::is_valid_utf8(*serialized)) __builtin_trap();
  }
  if (const auto link = sentrel::lib::parse_sign_in_link(text)) {
    for (const auto* value : {&link->token, &link->email, &link->name}) {
      if (!sentrel::util::is_valid_utf8(*value)) __builtin_trap();
    }
  }
  return 0;
}
