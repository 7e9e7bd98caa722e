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
  // Keys held down repeat, and keybinder reports every repeat as a press: one held
  // Ctrl+Shift+Space would show and hide the quick-ask panel over and over. A press
  // counts only after the key's release.
  if (binding->held) return;
  binding->held = true;
  binding->owner->handler()(binding->shortcut, platform::ShortcutState::kPressed);
}

#ifdef GDK_WINDOWING_X11
// keybinder does not report releases. The grab that a shortcut's press activates sends
// the release to the root window too, where this filter sees it.
GdkFilterReturn on_root_event(GdkXEvent* event, GdkEvent* /*translated*/, gpointer data) {
  const auto* xevent = static_cast<const XEvent*>(event);
  if (xevent->type == KeyRelease) {
    static_cast<GlobalShortcuts*>(data)->released(xevent->xkey.keycode);
  }
  return GDK_FILTER_CONTINUE;
}
#endif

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
  return out + keybinder_key_name(shortcut);
}

std::string keybinder_key_name(const platform::Shortcut& shortcut) {
  // Keys are GDK key names; single letters bind by their lower-case keysym so that the
  // Shift modifier is matched as a modifier, not as part of the key.
  std::string key = shortcut.key;
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
    key[0] = static_cast<char>(key[0] - 'A' + 'a');
  if (key == "Space") key = "space";
  return key;
}

bool types_keyval(unsigned keycode, unsigned keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &count) == FALSE) {
    return false;
  }
  bool found = false;
  for (gint i = 0; i < count; ++i) found = found || keys[i].keycode == keycode;
  g_free(keys);
  return found;
}

GlobalShortcuts::~GlobalShortcuts() {
#ifdef GDK_WINDOWING_X11
  if (watching_releases_) {
    gdk_window_remove_filter(gdk_get_default_root_window(), on_root_event, this);
  }
#endif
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
    binding->keyval = gdk_keyval_from_name(keybinder_key_name(shortcut).c_str());
    if (keybinder_bind(binding->accelerator.c_str(), on_key, binding.get()) == FALSE) {
      std::fprintf(stderr,
                   "sentrel: global shortcut %s is not available (taken by another "
                   "application?)\n",
                   binding->accelerator.c_str());
      continue;
    }
    bindings_.push_back(std::move(binding));
  }
#ifdef GDK_WINDOWING_X11
  gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, this);
  watching_releases_ = true;
#endif
}

void GlobalShortcuts::released(unsigned keycode) {
  for (const auto& binding : bindings_) {
    // Asked at each release: the keyboard's layout may have changed since the press.
    if (!binding->held || !types_keyval(keycode, binding->keyval)) continue;
    binding->held = false;
    handler_(binding->shortcut, platform::ShortcutState::kReleased);
  }
}

}  // namespace sentrel::desktop
