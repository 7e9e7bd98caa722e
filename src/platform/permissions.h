#pragma once

namespace sentrel::platform {

// The operating system's privacy permissions the agent depends on.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether the screen can be captured now, without asking the user.
  virtual bool screen_capture_granted() = 0;
  // Asks for screen capture where the platform can ask; answers whether it is granted.
  virtual bool request_screen_capture() = 0;
  // Whether the application may name the frontmost application (accessibility trust).
  virtual bool accessibility_trusted() = 0;
  // Whether a secure text field has the keyboard (password entry); false where unknown.
  virtual bool secure_input_enabled() = 0;
};

}  // namespace sentrel::platform
