#include "platform/linux/web_view_environment.h"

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
//
// The views never composite (see the page host), so WebKit's DMA-BUF renderer, which
// sets up EGL in this process while the first view is made, is never used; without it
// the main window maps about 30 ms sooner.
//
// JavaScriptCore marks its heap with one thread per core by default: the collections of
// the pages' small heap, which come with the events of every check, started helper
// threads that spun and yielded more than they marked. With one marker the web process
// costs about 0.2 % of a core less with protection on, on every page.
//
// The pages run in JavaScriptCore's interpreter, without its JIT compilers: their script
// is small and mostly waits for events, and the compiled code, its profiling data and
// the compiler threads held about 7 MB of the web process at start and grew it by as
// much again as the pages were used, for no CPU saved (the interpreter reads the same
// or less with protection on, and the first screen comes up as fast).

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";

// Set for the web views unless the user set them.
constexpr struct {
  const char* name;
  const char* value;
} kUnlessSet[] = {
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"JSC_numberOfGCMarkers", "1"},
    {"JSC_useJIT", "0"},
};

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

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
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

std::vector<ChangedVariable> set_web_view_environment() {
  std::vector<ChangedVariable> changed;
  const auto tunables = variable(kTunables);
  const std::string wanted = with_web_process_malloc_tunables(tunables.value_or(""));
  if (wanted != tunables) {
    changed.push_back({kTunables, tunables});
    setenv(kTunables, wanted.c_str(), 1);
  }
  for (const auto& [name, value] : kUnlessSet) {
    if (variable(name)) continue;
    changed.push_back({name, std::nullopt});
    setenv(name, value, 1);
  }
  return changed;
}

void restore_for_launched_applications(const std::vector<ChangedVariable>& changed,
                                       GAppLaunchContext* context) {
  for (const auto& entry : changed) {
    if (entry.before) {
      g_app_launch_context_setenv(context, entry.name, entry.before->c_str());
    } else {
      g_app_launch_context_unsetenv(context, entry.name);
    }
  }
}

}  // namespace sentrel::desktop
