// Splits the input into scanner output and catalog text at the first NUL byte and
// grades them: any input gives a result or one of the catalog errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitors/supplychain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string_view scanner = input.substr(0, split);
  const std::string_view catalog =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const auto result = sentrel::supplychain::build_result(scanner, catalog);
  if (result) {
    if (result->score > 100 || result->grade.size() != 1) std::abort();
  } else if (result.error().empty()) {
    std::abort();
  }
  return 0;
}
