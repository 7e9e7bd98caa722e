#pragma once

#include <string>
#include <string_view>

namespace sentrel::analyze {

// What one line of the chat answer's event stream means.
struct SseLine {
  enum class Kind {
    kSkip,   // blank, not JSON ("event:", "id:", comments), or without a text piece
    kDone,   // "[DONE]", with or without "data:" before it: the answer is complete
    kPiece,  // a non-empty piece of answer text
  };
  Kind kind = Kind::kSkip;
  std::string piece;
};

// Reads one line (without its line feed). The piece is the first string among the
// member "delta", "/choices/0/delta/content", "/choices/0/message/content" and
// "/delta/text" of the line's JSON payload.
[[nodiscard]] SseLine read_sse_line(std::string_view line);

}  // namespace sentrel::analyze
