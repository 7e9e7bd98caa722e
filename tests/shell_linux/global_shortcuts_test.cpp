#include "platform/linux/global_shortcuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "gtk_test_support.h"
#include "platform/posix/posix_process_runner.h"

namespace sentrel::desktop {
namespace {

using sentrel::testing::pump_until;

TEST(GlobalShortcuts, AcceleratorsForKeybinder) {
  const std::uint32_t ctrl_shift = platform::kModControl | platform::kModShift;
  EXPECT_EQ(keybinder_accelerator({ctrl_shift, "G"}), "<Ctrl><Shift>g");
  EXPECT_EQ(keybinder_accelerator({ctrl_shift, "Space"}), "<Ctrl><Shift>space");
  EXPECT_EQ(keybinder_accelerator({platform::kModSuper | platform::kModAlt, "7"}), "<Alt><Super>7");
}

TEST(GlobalShortcuts, ARealKeyPressReachesTheHandlerOnce) {
  ASSERT_TRUE(sentrel::testing::init_gtk());
  const std::uint32_t ctrl_shift = platform::kModControl | platform::kModShift;
  std::vector<std::string> pressed;
  GlobalShortcuts shortcuts;
  shortcuts.bind({{ctrl_shift, "G"}, {ctrl_shift, "Space"}},
                 [&](const platform::Shortcut& shortcut, platform::ShortcutState state) {
                   EXPECT_EQ(state, platform::ShortcutState::kPressed);
                   pressed.push_back(shortcut.key);
                 });
  platform::PosixProcessRunner runner;
  // Synthetic presses through the XTEST extension, like a keyboard's.
  ASSERT_TRUE(runner.run("xdotool", {"key", "ctrl+shift+space"}));
  ASSERT_TRUE(pump_until([&] { return pressed.size() == 1; }, std::chrono::seconds(10)));
  ASSERT_TRUE(runner.run("xdotool", {"key", "ctrl+shift+g"}));
  ASSERT_TRUE(pump_until([&] { return pressed.size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(pressed, (std::vector<std::string>{"Space", "G"}));
  // Without the modifiers the key is the user's own.
  ASSERT_TRUE(runner.run("xdotool", {"key", "g"}));
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(pressed.size(), 2U);
}

}  // namespace
}  // namespace sentrel::desktop
