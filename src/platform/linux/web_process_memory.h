#pragma once

#include <string>
#include <string_view>

namespace sentrel::desktop {

// The C allocator's settings the web processes start with (GLIBC_TUNABLES entries).
inline constexpr std::string_view kWebProcessMallocTunables[] = {
    "glibc.malloc.mmap_threshold=1048576",
    "glibc.malloc.trim_threshold=8388608",
};

// `tunables` (a GLIBC_TUNABLES value) with the web processes' malloc settings added; a
// setting the value already names is kept as it is.
std::string with_web_process_malloc_tunables(std::string_view tunables);

// Sets GLIBC_TUNABLES so that the web processes started from now on return freed large
// buffers to the system. Call before any other thread starts: it changes the environment.
void set_web_process_malloc_tunables();

}  // namespace sentrel::desktop
