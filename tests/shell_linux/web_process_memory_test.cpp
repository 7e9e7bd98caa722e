#include "platform/linux/web_process_memory.h"

#include <gtest/gtest.h>

namespace sentrel::desktop {
namespace {

TEST(WebProcessMemory, TheMallocSettingsJoinTheTunablesUnlessAlreadyNamed) {
  const std::string mmap(kWebProcessMallocTunables[0]);
  const std::string trim(kWebProcessMallocTunables[1]);
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {"", mmap + ":" + trim},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + mmap + ":" + trim},
      // The user's own settings win, wherever they stand.
      {"glibc.malloc.mmap_threshold=4096", "glibc.malloc.mmap_threshold=4096:" + trim},
      {"glibc.malloc.arena_max=2:glibc.malloc.trim_threshold=0",
       "glibc.malloc.arena_max=2:glibc.malloc.trim_threshold=0:" + mmap},
      {"glibc.malloc.trim_threshold=1:glibc.malloc.mmap_threshold=2",
       "glibc.malloc.trim_threshold=1:glibc.malloc.mmap_threshold=2"},
      // A name that only begins like one is another setting.
      {"glibc.malloc.mmap_threshold_x=1", "glibc.malloc.mmap_threshold_x=1:" + mmap + ":" + trim},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_web_process_malloc_tunables(c.given), c.expected) << c.given;
  }
}

}  // namespace
}  // namespace sentrel::desktop
