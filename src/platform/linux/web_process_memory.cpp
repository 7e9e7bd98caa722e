#include "platform/linux/web_process_memory.h"

#include <cstdlib>

namespace sentrel::desktop {

// The web process paints in software: a full repaint, a blurred shadow or a filter draws
// into a raster buffer of up to the view's size (about 5 MB at 1400 x 900) taken from the
// C allocator and freed right after. glibc serves the first such buffer from its own
// mapping and, on freeing it, raises its mmap threshold to that size (and the heap's trim
// threshold to twice that); from then on the buffers come from the heap, and the holes
// they leave stay with the process: every dialog opened and page visited grew the web
// process by megabytes. A fixed threshold keeps each buffer of 1 MB or more in its own
// mapping, returned when freed. Fixing it also stops the trim threshold from moving, so
// it is set as well: at glibc's 128 KB the heap's top went back to the system and was
// faulted in again on every repaint (four times the page faults on Home).

namespace {

bool names_setting(std::string_view tunables, std::string_view setting) {
  const std::string_view name = setting.substr(0, setting.find('=') + 1);
  while (!tunables.empty()) {
    const auto end = tunables.find(':');
    if (tunables.substr(0, end).rfind(name, 0) == 0) return true;
    if (end == std::string_view::npos) break;
    tunables.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string with_web_process_malloc_tunables(std::string_view tunables) {
  std::string out(tunables);
  for (const auto setting : kWebProcessMallocTunables) {
    if (names_setting(tunables, setting)) continue;
    if (!out.empty()) out += ':';
    out += setting;
  }
  return out;
}

void set_web_process_malloc_tunables() {
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string value = with_web_process_malloc_tunables(current != nullptr ? current : "");
  setenv("GLIBC_TUNABLES", value.c_str(), 1);
}

}  // namespace sentrel::desktop
