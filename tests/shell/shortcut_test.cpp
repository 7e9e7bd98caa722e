#include "shell/shortcut.h"

#include <gtest/gtest.h>

namespace sentrel::lib {
namespace {

TEST(Shortcut, ReadsTheTwoGlobalShortcuts) {
  const auto check = parse_shortcut(kCheckShortcut);
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->modifiers, platform::cmd_or_ctrl_modifier() | platform::kModShift);
  EXPECT_EQ(check->key, "G");

  const auto quick = parse_shortcut(kQuickAskShortcut);
  ASSERT_TRUE(quick) << quick.error();
  EXPECT_EQ(quick->modifiers, platform::cmd_or_ctrl_modifier() | platform::kModShift);
  EXPECT_EQ(quick->key, "Space");
}

TEST(Shortcut, ReadsModifierNamesInAnyCase) {
  const auto shortcut = parse_shortcut("control+ALT+super+shift+g");
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->modifiers,
            platform::kModControl | platform::kModAlt | platform::kModSuper | platform::kModShift);
  EXPECT_EQ(shortcut->key, "G");
}

TEST(Shortcut, RefusesMalformedAccelerators) {
  for (const char* text :
       {"", "G+", "+G", "Shift+", "Ctrl+Shift", "Hyper+G", "Ctrl+GG", "Ctrl++"}) {
    const auto shortcut = parse_shortcut(text);
    ASSERT_FALSE(shortcut) << text;
    EXPECT_EQ(shortcut.error(), "invalid shortcut '" + std::string(text) + "'");
  }
}

}  // namespace
}  // namespace sentrel::lib
