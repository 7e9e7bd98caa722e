#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_shell.h"

namespace sentrel::desktop {

// The keybinder key string of a shortcut ("<Ctrl><Shift>space").
std::string keybinder_accelerator(const platform::Shortcut& shortcut);
// The GDK name of a shortcut's key, without modifiers ("space").
std::string keybinder_key_name(const platform::Shortcut& shortcut);
// Whether the key with this hardware code gives the GDK keyval in the current layout.
bool types_keyval(unsigned keycode, unsigned keyval);

// Global shortcuts through keybinder (X11 key grabs on the root window). Each press of a
// shortcut's keys is reported once, however long they are held, and so is their release.
// UI thread only; GTK must be initialised.
class GlobalShortcuts {
 public:
  using Handler = std::function<void(const platform::Shortcut&, platform::ShortcutState)>;

  GlobalShortcuts() = default;
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  // Binds each shortcut in order. A shortcut that the desktop refuses (another application
  // holds it, or no X11 display) is reported on standard error and left out; the others
  // still work.
  void bind(const std::vector<platform::Shortcut>& shortcuts, Handler handler);

  // One bound shortcut; keybinder holds a pointer to it.
  struct Binding {
    GlobalShortcuts* owner = nullptr;
    platform::Shortcut shortcut;
    std::string accelerator;
    unsigned keyval = 0;
    bool held = false;  // pressed and not yet released: further presses are repeats
  };
  [[nodiscard]] const Handler& handler() const { return handler_; }
  // A key went up while the keyboard was grabbed for a shortcut.
  void released(unsigned keycode);

 private:
  std::vector<std::unique_ptr<Binding>> bindings_;
  Handler handler_;
  bool watching_releases_ = false;
};

}  // namespace sentrel::desktop
