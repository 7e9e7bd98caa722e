#include "commands/permission_commands.h"

#include <gtest/gtest.h>

#include "command_call.h"
#include "command_test_support.h"
#include "commands/quickask.h"
#include "fakes/fake_tools.h"
#include "fakes/recording_app_handle.h"
#include "fakes/temp_home.h"

namespace sentrel {
namespace {

using testing::RecordingAppHandle;

Result<std::string> request(RecordingAppHandle& app, std::string_view kind) {
  return testing::await_outcome<std::string>(
      [&](auto done) { permissions::request_permission(app, kind, std::move(done)); });
}

TEST(PermissionCommands, CheckAndRequestAnswerPerKind) {
  struct Case {
    const char* kind;
    bool screen;
    bool accessibility;
    const char* answer;
  };
  const Case cases[] = {
      {"screen", true, false, "granted"},         {"screen", false, true, "prompt"},
      {"accessibility", false, true, "granted"},  {"accessibility", true, false, "prompt"},
      {"notifications", false, false, "granted"}, {"notifications", true, true, "granted"},
  };
  RecordingAppHandle app;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.screen ? " screen" : "") +
                 (c.accessibility ? " accessibility" : ""));
    app.permissions_->screen = c.screen;
    app.permissions_->accessibility = c.accessibility;
    EXPECT_EQ(permissions::check_permission(app, c.kind), c.answer);
    EXPECT_EQ(request(app, c.kind), c.answer);
  }
}

TEST(PermissionCommands, UnknownKindsAreRefusedWithTheKindAsGiven) {
  RecordingAppHandle app;
  for (const char* kind : {"Screen", "microphone", "", "notifications "}) {
    const std::string expected = "unknown permission kind '" + std::string(kind) + "'";
    EXPECT_EQ(permissions::check_permission(app, kind).error(), expected);
    EXPECT_EQ(request(app, kind).error(), expected);
  }
}

TEST(PermissionCommands, AScreenRequestWhoseJobNeverRunsFails) {
  RecordingAppHandle app;
  app.runtime_ = std::make_unique<testing::DroppingRuntime>();
  const auto answer = request(app, "screen");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("request task failed: ", 0), 0u) << answer.error();
  // The other kinds do not use the blocking pool.
  EXPECT_EQ(request(app, "notifications"), "granted");
}

TEST(PermissionCommands, OpenSystemSettingsStartsOpenWithThePaneLink) {
  testing::FakeTools tools;
  tools.add("open", "exit 0");
  RecordingAppHandle app;
  const std::pair<const char*, const char*> panes[] = {
      {"Privacy_ScreenCapture",
       "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"},
      {"Privacy_Accessibility",
       "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
      {"Notifications", "x-apple.systempreferences:com.apple.Notifications-Settings.extension"},
  };
  std::vector<std::vector<std::string>> expected;
  for (const auto& [pane, link] : panes) {
    EXPECT_TRUE(permissions::open_system_settings(app.processes(), pane));
    expected.push_back({link});
    ASSERT_TRUE(testing::wait_for_calls(tools, "open", expected.size()));
  }
  EXPECT_EQ(tools.calls("open"), expected);

  for (const char* pane : {"notifications", "Privacy_Camera", ""}) {
    EXPECT_EQ(permissions::open_system_settings(app.processes(), pane).error(),
              "unknown settings pane '" + std::string(pane) + "'");
  }
  EXPECT_EQ(tools.calls("open").size(), expected.size());
}

TEST(PermissionCommands, OpenThatCannotStartIsReported) {
  testing::FakeTools tools;
  testing::ScopedEnv path("PATH", tools.dir().string());
  RecordingAppHandle app;
  const auto opened = permissions::open_system_settings(app.processes(), "Notifications");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().rfind("open settings: ", 0), 0u);
  EXPECT_GT(opened.error().size(), std::string("open settings: ").size());
}

TEST(DismissOverlay, HidesTheOverlayWhateverItsState) {
  RecordingAppHandle app;
  app.set_window("overlay", true, true);
  EXPECT_TRUE(commands::dismiss_overlay(app));
  EXPECT_FALSE(*app.is_window_visible("overlay"));
  // Already hidden: still fine, still hidden.
  EXPECT_TRUE(commands::dismiss_overlay(app));
  EXPECT_FALSE(*app.is_window_visible("overlay"));

  app.fail_windows(true);
  EXPECT_EQ(commands::dismiss_overlay(app).error(), "hide overlay: window request failed");

  RecordingAppHandle without;
  without.set_window("overlay", false, false);
  EXPECT_TRUE(commands::dismiss_overlay(without));
  EXPECT_TRUE(without.window_calls().empty());
}

TEST(Relaunch, AsksTheShellToRestart) {
  RecordingAppHandle app;
  permissions::relaunch(app);
  EXPECT_EQ(app.relaunch_count(), 1);
}

TEST(QuickAskToggle, ShowsCentredAndFocusedThenHides) {
  RecordingAppHandle app;
  quickask::toggle(app);
  EXPECT_EQ(app.window_calls(), (std::vector<std::string>{"is_visible:quickask", "center:quickask",
                                                          "show:quickask", "focus:quickask"}));
  EXPECT_TRUE(*app.is_window_visible("quickask"));
  app.clear_recording();
  quickask::toggle(app);
  EXPECT_EQ(app.window_calls(), (std::vector<std::string>{"is_visible:quickask", "hide:quickask"}));
  EXPECT_FALSE(*app.is_window_visible("quickask"));
}

TEST(QuickAskToggle, FailuresAreSwallowedAndEveryStepRuns) {
  RecordingAppHandle app;
  app.fail_windows(true);
  quickask::toggle(app);  // the visibility query fails: counts as hidden
  EXPECT_EQ(app.window_calls(), (std::vector<std::string>{"is_visible:quickask", "center:quickask",
                                                          "show:quickask", "focus:quickask"}));

  RecordingAppHandle without;
  without.set_window("quickask", false, false);
  quickask::toggle(without);
  EXPECT_TRUE(without.window_calls().empty());
}

}  // namespace
}  // namespace sentrel
