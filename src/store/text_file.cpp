#include "store/text_file.h"

#include "util/file_io.h"
#include "util/utf8.h"

namespace sentrel::store {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  // A directory in the file's place fails the read, and so reads as none too.
  auto bytes = util::read_whole_file(path);
  if (!bytes || !util::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace sentrel::store
