#include "platform/linux/web_process_memory.h"

#include <gtest/gtest.h>

namespace sentrel::desktop {
namespace {

TEST(WebProcessMemory, TheThresholdJoinsTheTunablesUnlessAlreadySet) {
  const std::string fixed =
      "glibc.malloc.mmap_threshold=" + std::to_string(kWebProcessMmapThreshold);
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {"", fixed},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + fixed},
      {"glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0",
       "glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0:" + fixed},
      // The user's own threshold wins, wherever it stands.
      {"glibc.malloc.mmap_threshold=4096", "glibc.malloc.mmap_threshold=4096"},
      {"glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=4096",
       "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=4096"},
      // A name that only begins like it is another tunable.
      {"glibc.malloc.mmap_threshold_x=1", "glibc.malloc.mmap_threshold_x=1:" + fixed},
  };
  for (const auto& c : cases) EXPECT_EQ(with_fixed_mmap_threshold(c.given), c.expected) << c.given;
}

}  // namespace
}  // namespace sentrel::desktop
