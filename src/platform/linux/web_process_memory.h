#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sentrel::desktop {

// The C allocator's mmap threshold the web processes start with, in bytes.
inline constexpr std::size_t kWebProcessMmapThreshold = 128 * 1024;

// `tunables` (a GLIBC_TUNABLES value) with a fixed malloc mmap threshold added; a value
// that sets the threshold itself is kept as it is.
std::string with_fixed_mmap_threshold(std::string_view tunables);

// Sets GLIBC_TUNABLES so that the web processes started from now on keep large buffers
// in their own mappings. Call before any other thread starts: it changes the environment.
void fix_web_process_mmap_threshold();

}  // namespace sentrel::desktop
