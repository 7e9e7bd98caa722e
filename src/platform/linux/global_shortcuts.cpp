#include "platform/linux/global_shortcuts.h"

#include <gdk/gdk.h>
#include <keybinder.h>

#include <cstdio>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace sentrel::desktop {

namespace {

void on_key(const char* /*keystring*/, void* data) {
  auto* binding = static_cast<GlobalShortcuts::Binding*>(data);
  // keybinder reports presses only; releases never reach the handler.
  binding->owner->handler()(binding->shortcut, platform::ShortcutState::kPressed);
}

bool x11_display() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display);
#else
  return false;
#endif
}

}  // namespace

std::string keybinder_accelerator(const platform::Shortcut& shortcut) {
  std::string out;
  if ((shortcut.modifiers & platform::kModControl) != 0) out += "<Ctrl>";
  if ((shortcut.modifiers & platform::kModShift) != 0) out += "<Shift>";
  if ((shortcut.modifiers & platform::kModAlt) != 0) out += "<Alt>";
  if ((shortcut.modifiers & platform::kModSuper) != 0) out += "<Super>";
  // Keys are GDK key names; single letters bind by their lower-case keysym so that the
  // Shift modifier is matched as a modifier, not as part of the key.
  std::string key = shortcut.key;
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
    key[0] = static_cast<char>(key[0] - 'A' + 'a');
  if (key == "Space") key = "space";
  return out + key;
}

GlobalShortcuts::~GlobalShortcuts() {
  for (const auto& binding : bindings_) {
    keybinder_unbind(binding->accelerator.c_str(), on_key);
  }
}

void GlobalShortcuts::bind(const std::vector<platform::Shortcut>& shortcuts, Handler handler) {
  handler_ = std::move(handler);
  if (!x11_display()) {
    std::fprintf(stderr, "sentrel: global shortcuts need an X11 display; none are registered\n");
    return;
  }
  keybinder_init();
  // Cooked accelerators make keybinder fold Shift into the keysym; synthetic and some
  // real presses of Ctrl+Shift+G would then never match.
  keybinder_set_use_cooked_accelerators(FALSE);
  for (const auto& shortcut : shortcuts) {
    auto binding = std::make_unique<Binding>();
    binding->owner = this;
    binding->shortcut = shortcut;
    binding->accelerator = keybinder_accelerator(shortcut);
    if (keybinder_bind(binding->accelerator.c_str(), on_key, binding.get()) == FALSE) {
      std::fprintf(stderr,
                   "sentrel: global shortcut %s is not available (taken by another "
                   "application?)\n",
                   binding->accelerator.c_str());
      continue;
    }
    bindings_.push_back(std::move(binding));
  }
}

}  // namespace sentrel::desktop
