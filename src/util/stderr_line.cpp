#include "util/stderr_line.h"

#include <cstdio>
#include <string>

namespace sentrel::util {

void write_stderr_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  // Standard error is unbuffered: one call is one write.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sentrel::util
