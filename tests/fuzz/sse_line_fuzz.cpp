// Feeds arbitrary bytes, split at line feeds as the stream reader does, to the chat
// stream's line handling.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/sse_line.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const auto feed = rest.find('\n');
    const auto line = rest.substr(0, feed);
    const auto read = sentrel::analyze::read_sse_line(line);
    if (read.kind == sentrel::analyze::SseLine::Kind::kPiece &&
        (read.piece.empty() || !sentrel::util::is_valid_utf8(read.piece))) {
      __builtin_trap();
    }
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  return 0;
}
