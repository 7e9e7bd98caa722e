#pragma once

#include "platform/permissions.h"

namespace sentrel::desktop {

// The permissions as an X11 desktop has them. Each answer opens its own short-lived
// XCB connection to the display named by DISPLAY, so it is safe from any thread and
// never touches GTK's connection. Without an X display (Wayland only, or none) every answer
// is no.
//
// - Screen capture counts as granted when a 2 x 2 image of the root window can be read.
// - Accessibility counts as granted when the window manager publishes the active window
//   (_NET_ACTIVE_WINDOW on the root window), which is what naming the frontmost
//   application reads.
// - Secure text entry counts as on while another client holds a keyboard grab: password
//   prompts (pinentry, polkit and keyring dialogs, screen lockers) grab the keyboard so
//   that no other client can read the keys. The probe asks for a grab on a window of its
//   own that is never mapped: the server answers AlreadyGrabbed when another client holds
//   a grab and GrabNotViewable otherwise, so no grab is ever taken and no focus changes.
class X11Permissions final : public platform::Permissions {
 public:
  bool screen_capture_granted() override;
  bool request_screen_capture() override;
  bool accessibility_trusted() override;
  bool secure_input_enabled() override;
};

}  // namespace sentrel::desktop
