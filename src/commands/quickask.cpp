#include "commands/quickask.h"

namespace sentrel::quickask {

void toggle(platform::AppHandle& app) {
  constexpr auto kWindow = platform::kQuickAskWindow;
  if (!app.has_window(kWindow)) return;
  // A visibility query that fails reads as hidden, so the panel is shown.
  if (app.is_window_visible(kWindow).value_or(false)) {
    (void)app.hide_window(kWindow);
    return;
  }
  // Each step runs even when the one before it failed.
  (void)app.center_window(kWindow);
  (void)app.show_window(kWindow);
  (void)app.focus_window(kWindow);
}

}  // namespace sentrel::quickask
