// The legacy sign-in file reader on arbitrary text: it answers a record or none and
// never fails in any other way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/auth_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = sentrel::store::read_stored_auth(text);
  (void)read;
  return 0;
}
