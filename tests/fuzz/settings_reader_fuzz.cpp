// The settings file reader on arbitrary text. Whatever it accepts must come back
// unchanged through the file's own pretty form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = sentrel::store::read_settings_text(text);
  if (!read) return 0;
  const auto again = sentrel::store::read_settings_text(sentrel::store::to_pretty_json(*read));
  if (!again || !(*again == *read)) std::abort();
  return 0;
}
