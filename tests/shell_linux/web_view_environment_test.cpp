#include "platform/linux/web_view_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(WebViewEnvironment, LaunchedApplicationsGetTheUsersValuesBack) {
  sentrel::testing::ScopedEnv tunables("GLIBC_TUNABLES", std::string("glibc.malloc.arena_max=2"));
  sentrel::testing::ScopedEnv renderer("WEBKIT_DISABLE_DMABUF_RENDERER", std::nullopt);
  sentrel::testing::ScopedEnv markers("JSC_numberOfGCMarkers", std::nullopt);
  const auto changed = set_web_view_environment();
  EXPECT_EQ(std::string(std::getenv("GLIBC_TUNABLES")),
            with_web_process_malloc_tunables("glibc.malloc.arena_max=2"));
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  EXPECT_STREQ(std::getenv("JSC_numberOfGCMarkers"), "1");

  GAppLaunchContext* context = g_app_launch_context_new();
  restore_for_launched_applications(changed, context);
  gchar** launched = g_app_launch_context_get_environment(context);
  EXPECT_STREQ(g_environ_getenv(launched, "GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
  EXPECT_EQ(g_environ_getenv(launched, "WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
  EXPECT_EQ(g_environ_getenv(launched, "JSC_numberOfGCMarkers"), nullptr);
  g_strfreev(launched);
  g_object_unref(context);

  // A user's own choices stay, for the views and for launches alike.
  sentrel::testing::ScopedEnv own_renderer("WEBKIT_DISABLE_DMABUF_RENDERER", std::string("0"));
  sentrel::testing::ScopedEnv own_markers("JSC_numberOfGCMarkers", std::string("4"));
  for (const auto& entry : set_web_view_environment()) {
    EXPECT_STRNE(entry.name, "WEBKIT_DISABLE_DMABUF_RENDERER");
    EXPECT_STRNE(entry.name, "JSC_numberOfGCMarkers");
  }
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  EXPECT_STREQ(std::getenv("JSC_numberOfGCMarkers"), "4");
}

}  // namespace
}  // namespace sentrel::desktop
