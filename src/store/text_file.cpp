#include "store/text_file.h"

#include <fstream>
#include <iterator>

#include "util/utf8.h"

namespace sentrel::store {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !util::is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace sentrel::store
