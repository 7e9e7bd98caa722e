#include "platform/linux/web_view_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "fakes/temp_home.h"

namespace sentrel::desktop {
namespace {

TEST(WebViewEnvironment, TheMallocSettingsJoinTheTunablesUnlessAlreadyNamed) {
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

// What the web views must be started with, each unless the user set it.
constexpr struct {
  const char* name;
  const char* value;
  const char* users_own;
} kViewsGet[] = {
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1", "0"},
    {"JSC_numberOfGCMarkers", "1", "4"},
    {"JSC_useJIT", "0", "1"},
};

TEST(WebViewEnvironment, LaunchedApplicationsGetTheUsersValuesBack) {
  sentrel::testing::ScopedEnv tunables("GLIBC_TUNABLES", std::string("glibc.malloc.arena_max=2"));
  std::vector<std::unique_ptr<sentrel::testing::ScopedEnv>> unset;
  for (const auto& v : kViewsGet) {
    unset.push_back(std::make_unique<sentrel::testing::ScopedEnv>(v.name, std::nullopt));
  }
  const auto changed = set_web_view_environment();
  EXPECT_EQ(std::string(std::getenv("GLIBC_TUNABLES")),
            with_web_process_malloc_tunables("glibc.malloc.arena_max=2"));
  for (const auto& v : kViewsGet) EXPECT_STREQ(std::getenv(v.name), v.value) << v.name;

  GAppLaunchContext* context = g_app_launch_context_new();
  restore_for_launched_applications(changed, context);
  gchar** launched = g_app_launch_context_get_environment(context);
  EXPECT_STREQ(g_environ_getenv(launched, "GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
  for (const auto& v : kViewsGet) EXPECT_EQ(g_environ_getenv(launched, v.name), nullptr) << v.name;
  g_strfreev(launched);
  g_object_unref(context);

  // A user's own choices stay, for the views and for launches alike.
  std::vector<std::unique_ptr<sentrel::testing::ScopedEnv>> own;
  for (const auto& v : kViewsGet) {
    own.push_back(std::make_unique<sentrel::testing::ScopedEnv>(v.name, std::string(v.users_own)));
  }
  EXPECT_TRUE(set_web_view_environment().empty());
  for (const auto& v : kViewsGet) EXPECT_STREQ(std::getenv(v.name), v.users_own) << v.name;
}

}  // namespace
}  // namespace sentrel::desktop
