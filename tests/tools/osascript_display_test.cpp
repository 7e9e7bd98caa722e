// The compiled osascript stand-in against a real X server: the test plays the window
// manager, naming the active window on the root window and setting that window's
// properties. Runs on a private virtual display (run_on_display.sh).

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

constexpr const char* kFrontmostQuery =
    "tell application \"System Events\" to get name of first application process whose "
    "frontmost is true";

class WindowManager {
 public:
  WindowManager() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!connected()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    active_ = intern("_NET_ACTIVE_WINDOW");
    pid_ = intern("_NET_WM_PID");
  }
  ~WindowManager() { xcb_disconnect(connection_); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  [[nodiscard]] bool connected() const { return xcb_connection_has_error(connection_) == 0; }

  // A new window with these properties (a WM_CLASS of "instance\0class\0", a process id).
  xcb_window_t window(const std::optional<std::string>& wm_class,
                      std::optional<std::uint32_t> pid) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (wm_class) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                          XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(wm_class->size()),
                          wm_class->data());
    }
    if (pid) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, pid_, XCB_ATOM_CARDINAL, 32,
                          1, &*pid);
    }
    return window;
  }

  // Names `window` as the active one; nullopt takes the root's property away.
  void activate(std::optional<xcb_window_t> window) {
    if (window) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32,
                          1, &*window);
    } else {
      xcb_delete_property(connection_, root_, active_);
    }
    // The properties are in place before the stand-in asks for them.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_atom_t intern(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t active_ = XCB_ATOM_NONE;
  xcb_atom_t pid_ = XCB_ATOM_NONE;
};

TEST(OsascriptOnDisplay, NamesTheActiveWindowsApplication) {
  WindowManager manager;
  ASSERT_TRUE(manager.connected()) << "no DISPLAY";
  StandInSystem system;
  system.write("/proc/4242/comm", "keepassxc\n");

  struct Case {
    const char* what;
    std::optional<std::string> wm_class;
    std::optional<std::uint32_t> pid;
    const char* out;  // nullptr: exit 1 with a message
  };
  const std::vector<Case> cases = {
      {"the class part of WM_CLASS", std::string("keepassxc\0KeePassXC\0", 21), 4242,
       "KeePassXC\n"},
      {"a class with spaces", std::string("firefox-esr\0Firefox ESR\0", 24), std::nullopt,
       "Firefox ESR\n"},
      {"no WM_CLASS: the process's name", std::nullopt, 4242, "keepassxc\n"},
      {"a WM_CLASS without a class part", std::string("solo", 4), 4242, "keepassxc\n"},
      {"neither", std::nullopt, std::nullopt, nullptr},
      {"a process without a name", std::nullopt, 999999, nullptr},
  };
  for (const auto& c : cases) {
    manager.activate(manager.window(c.wm_class, c.pid));
    const auto run = run_stand_in("osascript", {"-e", kFrontmostQuery});
    if (c.out != nullptr) {
      EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
      EXPECT_EQ(run.out, c.out) << c.what;
    } else {
      EXPECT_EQ(run.exit_code, 1) << c.what;
      EXPECT_EQ(run.out, "") << c.what;
      EXPECT_NE(run.err.find("no known application"), std::string::npos) << c.what << run.err;
    }
  }
}

TEST(OsascriptOnDisplay, TheQueryIsReadWithoutRegardToCaseOrSpacing) {
  WindowManager manager;
  ASSERT_TRUE(manager.connected()) << "no DISPLAY";
  manager.activate(manager.window(std::string("term\0XTerm\0", 11), std::nullopt));
  const auto run =
      run_stand_in("osascript", {"-e",
                                 "  TELL application \"System Events\"\n\tto get name of first "
                                 "application process  whose frontmost is true\n"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "XTerm\n");
}

TEST(OsascriptOnDisplay, NoActiveWindowIsAnError) {
  WindowManager manager;
  ASSERT_TRUE(manager.connected()) << "no DISPLAY";
  for (const std::optional<xcb_window_t> active :
       {std::optional<xcb_window_t>{}, std::optional<xcb_window_t>{XCB_NONE}}) {
    manager.activate(active);
    const auto run = run_stand_in("osascript", {"-e", kFrontmostQuery});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no active window"), std::string::npos) << run.err;
  }
}

TEST(OsascriptWithoutDisplay, UnreachableDisplayIsAnError) {
  ScopedEnv display("DISPLAY", ":65000");
  const auto run = run_stand_in("osascript", {"-e", kFrontmostQuery});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("display cannot be reached"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace sentrel::testing
