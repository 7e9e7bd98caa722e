#include "platform/linux/global_shortcuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "gtk_test_support.h"
#include "platform/posix/posix_process_runner.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <gdk/gdkx.h>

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
                   if (state == platform::ShortcutState::kPressed) pressed.push_back(shortcut.key);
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

// Counts the presses of the space bar that reach the root window, the keyboard's repeats
// included.
GdkFilterReturn count_space_presses(GdkXEvent* event, GdkEvent* /*translated*/, gpointer count) {
  const auto* xevent = static_cast<const XEvent*>(event);
  if (xevent->type == KeyPress && types_keyval(xevent->xkey.keycode, GDK_KEY_space)) {
    ++*static_cast<int*>(count);
  }
  return GDK_FILTER_CONTINUE;
}

TEST(GlobalShortcuts, KeysHeldDownArePressedOnceAndReleasedOnce) {
  ASSERT_TRUE(sentrel::testing::init_gtk());
  using platform::ShortcutState;
  std::vector<ShortcutState> seen;
  GlobalShortcuts shortcuts;
  shortcuts.bind(
      {{platform::kModControl | platform::kModShift, "Space"}},
      [&](const platform::Shortcut& /*shortcut*/, ShortcutState state) { seen.push_back(state); });
  int presses = 0;
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_add_filter(root, count_space_presses, &presses);
  platform::PosixProcessRunner runner;
  // Held down, the keyboard repeats the key (after 660 ms on Xvfb); the repeats are the
  // same press, not new ones.
  ASSERT_TRUE(runner.run("xdotool", {"keydown", "ctrl+shift+space"}));
  EXPECT_TRUE(pump_until([&] { return presses >= 3; }, std::chrono::seconds(10)));
  ASSERT_TRUE(runner.run("xdotool", {"keyup", "ctrl+shift+space"}));
  ASSERT_TRUE(pump_until([&] { return seen.size() >= 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(seen, (std::vector{ShortcutState::kPressed, ShortcutState::kReleased}));
  // Released, the keys make a new press.
  ASSERT_TRUE(runner.run("xdotool", {"key", "ctrl+shift+space"}));
  ASSERT_TRUE(pump_until([&] { return seen.size() >= 4; }, std::chrono::seconds(10)));
  EXPECT_EQ(seen, (std::vector{ShortcutState::kPressed, ShortcutState::kReleased,
                               ShortcutState::kPressed, ShortcutState::kReleased}));
  gdk_window_remove_filter(root, count_space_presses, &presses);
}

}  // namespace
}  // namespace sentrel::desktop
