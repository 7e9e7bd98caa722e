#include "shell/tray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <tuple>

#include "fake_desktop_app.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "platform/desktop_words.h"
#include "shell/deep_link.h"
#include "shell/fallback_icon_png.h"

namespace sentrel::lib {
namespace {

using Calls = std::vector<std::string>;

class TrayMenu : public ::testing::Test {
 protected:
  testing::RecordingAppHandle app_;
};

TEST_F(TrayMenu, ItemsActOnTheDashboardOrQuit) {
  const std::string hook = "eval:main:" + std::string(kSettingsHookScript);
  const struct {
    const char* item;
    Calls calls;
  } cases[] = {
      {"show_dashboard", {"show:main", "focus:main"}},
      {"settings", {"show:main", "focus:main", hook}},
      {"Settings", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    app_.clear_recording();
    on_tray_menu(app_, c.item);
    EXPECT_EQ(app_.window_calls(), c.calls) << c.item;
  }
  EXPECT_EQ(app_.exit_code(), std::nullopt);
  on_tray_menu(app_, "quit");
  EXPECT_EQ(app_.exit_code(), 0);
}

TEST_F(TrayMenu, WindowFailuresDoNotStopTheNextStep) {
  app_.fail_windows(true);
  on_tray_menu(app_, "settings");
  EXPECT_EQ(app_.window_calls(),
            (Calls{"show:main", "focus:main", "eval:main:" + std::string(kSettingsHookScript)}));
}

TEST_F(TrayMenu, WithoutTheDashboardNothingHappens) {
  app_.set_window("main", false, false);
  on_tray_menu(app_, "show_dashboard");
  on_tray_menu(app_, "settings");
  EXPECT_TRUE(app_.window_calls().empty());
  on_tray_menu(app_, "quit");
  EXPECT_EQ(app_.exit_code(), 0);
}

TEST(GlobalShortcut, SpaceTogglesQuickAskOnPressOnly) {
  testing::RecordingAppHandle app;
  const platform::Shortcut space{platform::cmd_or_ctrl_modifier() | platform::kModShift, "Space"};
  on_global_shortcut(app, space, platform::ShortcutState::kReleased);
  EXPECT_TRUE(app.window_calls().empty());
  on_global_shortcut(app, space, platform::ShortcutState::kPressed);
  EXPECT_EQ(app.window_calls(),
            (Calls{"is_visible:quickask", "center:quickask", "show:quickask", "focus:quickask"}));
  app.clear_recording();
  on_global_shortcut(app, space, platform::ShortcutState::kPressed);
  EXPECT_EQ(app.window_calls(), (Calls{"is_visible:quickask", "hide:quickask"}));
}

TEST(TraySetup, BuildsTheMenuIconAndTooltip) {
  testing::TempHome home;
  testing::FakeDesktopApp app;
  ASSERT_TRUE(setup_tray(app));
  ASSERT_TRUE(app.tray);
  const std::vector<std::tuple<std::string, std::string, bool>> expected = {
      {"show_dashboard", "Show Dashboard", false},
      {"check_now", "Is this real? (" + std::string(platform::words::kCheckShortcut) + ")", false},
      {"settings", "Settings", false},
      {"", "", true},
      {"quit", "Quit NORVA Cybersecurity Agent", false},
  };
  std::vector<std::tuple<std::string, std::string, bool>> menu;
  for (const auto& item : app.tray->menu) menu.emplace_back(item.id, item.text, item.separator);
  EXPECT_EQ(menu, expected);
  EXPECT_EQ(app.tray->tooltip, "NORVA Cybersecurity Agent");
  app.tray->on_menu("quit");
  EXPECT_EQ(app.recording().exit_code(), 0);
}

TEST(TraySetup, TheIconComesFromTheFileThenTheWindowIconThenTheCompiledImage) {
  testing::TempHome home;
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(home.path());

  testing::FakeDesktopApp compiled;
  ASSERT_TRUE(setup_tray(compiled));
  EXPECT_EQ(compiled.decoded, std::vector<std::string>{std::string(fallback_icon_png())});

  testing::FakeDesktopApp window_icon;
  window_icon.window_icon = platform::Image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 7)};
  ASSERT_TRUE(setup_tray(window_icon));
  EXPECT_EQ(window_icon.tray->icon.width, 16);

  std::filesystem::create_directories(home.path() / "icons");
  const std::string png = std::string(fallback_icon_png()) + "file";
  testing::write_file(home.path() / "icons" / "32x32.png", png);
  testing::FakeDesktopApp from_file;
  ASSERT_TRUE(setup_tray(from_file));
  EXPECT_EQ(from_file.decoded, std::vector<std::string>{png});

  testing::write_file(home.path() / "icons" / "32x32.png", "garbage");
  testing::FakeDesktopApp unreadable;
  ASSERT_TRUE(setup_tray(unreadable));
  EXPECT_EQ(unreadable.decoded.size(), 2U);  // the file, then the compiled image
  std::filesystem::current_path(old_dir);
}

TEST(TraySetup, AnUndecodableCompiledIconIsAFaultOfTheBuild) {
  testing::TempHome home;
  testing::FakeDesktopApp app;
  app.fail_decoding = true;
  try {
    (void)fallback_tray_icon(app);
    FAIL() << "no exception";
  } catch (const std::logic_error& fault) {
    EXPECT_STREQ(fault.what(), "fallback icon must exist");
  }
}

TEST(AppSetup, TrayLinksListenerAndClipboardWatcher) {
  testing::TempHome home;
  testing::FakeTools tools;
  tools.add("pbpaste", "exit 0");
  testing::FakeDesktopApp app;
  // The watcher's passes run on this thread; its later ones wait for the fake clock.
  auto& clock = testing::install<testing::FakeClock>(app.recording().clock_);
  app.recording().runtime_ = std::make_unique<testing::FakeTimerRuntime>(
      clock, std::make_unique<testing::InlineRuntime>());
  app.links = std::vector<std::string>{"not a url", "NORVA-SENTREL://auth?name=x",
                                       "https://x.example/?token=t"};
  ASSERT_TRUE(on_app_setup(app));
  ASSERT_TRUE(app.tray);
  // Only the launch link of the application's scheme counts: it has no token.
  EXPECT_EQ(app.recording().events_named("sentrel:auth-error").size(), 1U);

  ASSERT_EQ(app.listeners.count(std::string(kDeepLinkEvent)), 1U);
  EXPECT_TRUE(app.recording().window_calls().empty());
  app.listeners[std::string(kDeepLinkEvent)].front()(R"(["norva-sentrel://auth"])");
  EXPECT_EQ(app.recording().events_named("sentrel:auth-error").size(), 2U);
  // A later link brings the dashboard forward, where its outcome shows.
  EXPECT_EQ(app.recording().window_calls(), (Calls{"show:main", "focus:main"}));

  EXPECT_EQ(tools.calls("pbpaste").size(), 1U) << "the clipboard watcher did not start";
  EXPECT_EQ(clock.pending_timers(), 1U);  // its next pass
}

TEST(AppSetup, ATrayFailureEndsTheSetUp) {
  testing::TempHome home;
  testing::FakeDesktopApp app;
  app.tray_error = "no tray here";
  app.links = std::vector<std::string>{"norva-sentrel://auth"};
  const auto status = on_app_setup(app);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "no tray here");
  EXPECT_TRUE(app.recording().events().empty());
  EXPECT_TRUE(app.listeners.empty());
}

}  // namespace
}  // namespace sentrel::lib
