#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::desktop {

// The C allocator's settings the web processes start with (GLIBC_TUNABLES entries).
inline constexpr std::string_view kWebProcessMallocTunables[] = {
    "glibc.malloc.mmap_threshold=1048576",
    "glibc.malloc.trim_threshold=8388608",
};

// `tunables` (a GLIBC_TUNABLES value) with the web processes' malloc settings added; a
// setting the value already names is kept as it is.
std::string with_web_process_malloc_tunables(std::string_view tunables);

// The variables this process changed for its web views, each with the value it had
// before (none: it was not set).
struct ChangedVariable {
  const char* name;
  std::optional<std::string> before;
};

// Sets what the web views and their processes start with: the web processes' malloc
// settings, no DMA-BUF renderer, one JavaScript heap marker and no JavaScript JIT (a
// user's own value of any of the last three is kept).
// Answers what it changed. Call before any other thread starts and before the first web
// view: it changes the environment, and WebKit reads these once.
std::vector<ChangedVariable> set_web_view_environment();

// Gives applications launched through `context` the values the user had.
void restore_for_launched_applications(const std::vector<ChangedVariable>& changed,
                                       GAppLaunchContext* context);

}  // namespace sentrel::desktop
