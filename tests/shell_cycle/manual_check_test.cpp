#include <gtest/gtest.h>

#include <functional>

#include "fakes/fake_tools.h"
#include "fakes/recording_app_handle.h"
#include "fakes/temp_home.h"
#include "shell/tray.h"

namespace sentrel::lib {
namespace {

// The tray's "Is this real?" item and the check shortcut each start one manual check
// cycle in the background; a verdict is announced once more, an error adds nothing.
class ManualCheck : public ::testing::Test {
 protected:
  ManualCheck() {
    tools_.add("screencapture", "for a; do last=$a; done; printf 'frame' > \"$last\"");
    // A password manager in front: the cycle suppresses the capture and answers the
    // canned local verdict without any request.
    tools_.add("osascript", "printf 'Bitwarden\\n'");
    tools_.add("pbpaste", "exit 0");
  }

  void start(const std::function<void(platform::AppHandle&)>& trigger) {
    trigger(app_);
    // Returned at once; the cycle runs in the background.
    ASSERT_TRUE(app_.wait_for_events("sentrel:thought", 1));
  }

  testing::TempHome home_;
  testing::FakeTools tools_;
  testing::RecordingAppHandle app_;
};

const std::function<void(platform::AppHandle&)> kTriggers[] = {
    [](platform::AppHandle& app) { on_tray_menu(app, "check_now"); },
    [](platform::AppHandle& app) {
      on_global_shortcut(app, {platform::cmd_or_ctrl_modifier() | platform::kModShift, "G"},
                         platform::ShortcutState::kPressed);
    },
};

TEST_F(ManualCheck, AVerdictIsAnnouncedOnceMore) {
  for (const auto& trigger : kTriggers) {
    app_.clear_recording();
    start(trigger);
    ASSERT_TRUE(app_.wait_for_events("sentrel:verdict", 2));
    const auto verdicts = app_.events_named("sentrel:verdict");
    ASSERT_EQ(verdicts.size(), 2U);
    EXPECT_EQ(verdicts[0].payload, verdicts[1].payload);
    EXPECT_EQ(verdicts[1].json()["verdict"], "safe");
  }
  EXPECT_EQ(tools_.calls("osascript").size(), 2U);
}

TEST_F(ManualCheck, AFailedCycleAddsNothing) {
  tools_.add("screencapture", "exit 1");
  for (const auto& trigger : kTriggers) {
    app_.clear_recording();
    start(trigger);
    ASSERT_TRUE(app_.wait_for_events("sentrel:state", 1));
    EXPECT_EQ(app_.events_named("sentrel:state")[0].json()["mode"], "blind");
    EXPECT_TRUE(app_.events_named("sentrel:verdict").empty());
  }
}

TEST_F(ManualCheck, ReleasingTheShortcutStartsNothing) {
  on_global_shortcut(app_, {platform::cmd_or_ctrl_modifier() | platform::kModShift, "G"},
                     platform::ShortcutState::kReleased);
  app_.runtime_.reset();  // waits for anything started
  EXPECT_TRUE(tools_.calls("screencapture").empty());
  EXPECT_TRUE(app_.events().empty());
}

}  // namespace
}  // namespace sentrel::lib
