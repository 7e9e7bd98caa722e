#include "platform/linux/web_process_memory.h"

#include <cstdlib>

namespace sentrel::desktop {

// The web process paints in software: a full repaint, a blurred shadow or a filter draws
// into a raster buffer of up to the view's size (about 5 MB at 1400 x 900) taken from the
// C allocator and freed right after. glibc serves the first such buffer from its own
// mapping, and on freeing it raises its mmap threshold to that size; from then on the
// buffers come from the heap, and what they leave behind stays with the process. Every
// dialog opened and page visited then grew the web process by megabytes. With a fixed
// threshold each large buffer keeps its own mapping and goes back to the system when freed.

std::string with_fixed_mmap_threshold(std::string_view tunables) {
  constexpr std::string_view kName = "glibc.malloc.mmap_threshold=";
  std::string_view rest = tunables;
  while (!rest.empty()) {
    const auto end = rest.find(':');
    if (rest.substr(0, end).rfind(kName, 0) == 0) return std::string(tunables);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out(tunables);
  if (!out.empty()) out += ':';
  out += kName;
  out += std::to_string(kWebProcessMmapThreshold);
  return out;
}

void fix_web_process_mmap_threshold() {
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string value = with_fixed_mmap_threshold(current != nullptr ? current : "");
  setenv("GLIBC_TUNABLES", value.c_str(), 1);
}

}  // namespace sentrel::desktop
