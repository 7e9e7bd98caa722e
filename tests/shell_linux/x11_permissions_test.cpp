#include "platform/linux/x11_permissions.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "fakes/temp_home.h"

namespace sentrel::desktop {
namespace {

// A second client on the test's display, standing in for a window manager or a password
// prompt.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  }
  ~OtherClient() { xcb_disconnect(connection_); }

  [[nodiscard]] bool connected() const { return xcb_connection_has_error(connection_) == 0; }

  void publish_active_window(xcb_window_t window) {
    const xcb_atom_t atom = intern("_NET_ACTIVE_WINDOW");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atom, XCB_ATOM_WINDOW,
                        32, 1, &window);
    xcb_flush(connection_);
  }

  // Maps a window and grabs the keyboard on it, as a password prompt does.
  bool grab_keyboard() {
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t values[] = {1};  // override-redirect: mapped without a manager
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto* reply =
          xcb_grab_keyboard_reply(connection_,
                                  xcb_grab_keyboard(connection_, 0, window, XCB_CURRENT_TIME,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                  nullptr);
      const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
      std::free(reply);
      if (granted) return true;
      usleep(10000);
    }
    return false;
  }

  void ungrab_keyboard() {
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_atom_t intern(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
};

TEST(X11Permissions, ScreenCaptureIsGrantedWhenTheDisplayCanBeRead) {
  X11Permissions permissions;
  EXPECT_TRUE(permissions.screen_capture_granted());
  EXPECT_TRUE(permissions.request_screen_capture());
}

TEST(X11Permissions, AccessibilityFollowsThePublishedActiveWindow) {
  OtherClient window_manager;
  ASSERT_TRUE(window_manager.connected());
  X11Permissions permissions;
  // The bare virtual display has no window manager, so nobody names the active window.
  EXPECT_FALSE(permissions.accessibility_trusted());
  window_manager.publish_active_window(0x200001);
  EXPECT_TRUE(permissions.accessibility_trusted());
}

TEST(X11Permissions, SecureInputWhileAnotherClientHoldsTheKeyboard) {
  OtherClient prompt;
  ASSERT_TRUE(prompt.connected());
  X11Permissions permissions;
  EXPECT_FALSE(permissions.secure_input_enabled());
  ASSERT_TRUE(prompt.grab_keyboard());
  EXPECT_TRUE(permissions.secure_input_enabled());
  // The probe itself never takes the keyboard away from anyone.
  EXPECT_TRUE(permissions.secure_input_enabled());
  prompt.ungrab_keyboard();
  EXPECT_FALSE(permissions.secure_input_enabled());
}

TEST(X11Permissions, NoDisplayMeansNothingIsGranted) {
  sentrel::testing::ScopedEnv no_display("DISPLAY", std::nullopt);
  X11Permissions permissions;
  EXPECT_FALSE(permissions.screen_capture_granted());
  EXPECT_FALSE(permissions.accessibility_trusted());
  EXPECT_FALSE(permissions.secure_input_enabled());
}

}  // namespace
}  // namespace sentrel::desktop
