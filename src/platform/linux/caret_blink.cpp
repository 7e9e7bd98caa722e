#include "platform/linux/caret_blink.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace sentrel::desktop {

CaretBlinkTimeout::CaretBlinkTimeout(GtkSettings* settings) : settings_(settings) {}

CaretBlinkTimeout::~CaretBlinkTimeout() {
  if (timer_ != 0) g_source_remove(timer_);
  resume_desktop_setting();
}

void CaretBlinkTimeout::watch(GtkWidget* widget) {
  for (const char* signal : {"key-press-event", "button-press-event", "focus-in-event"}) {
    g_signal_connect(widget, signal, G_CALLBACK(CaretBlinkTimeout::on_input), this);
  }
  restart();
}

void CaretBlinkTimeout::resume_desktop_setting() {
  if (!resting_) return;
  resting_ = false;
  // Back to what the desktop says (XSETTINGS), not to a value remembered earlier.
  gtk_settings_reset_property(settings_, "gtk-cursor-blink");
}

void CaretBlinkTimeout::restart() {
  resume_desktop_setting();
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  gboolean blink = FALSE;
  int timeout_s = 0;
  g_object_get(settings_, "gtk-cursor-blink", &blink, "gtk-cursor-blink-timeout", &timeout_s,
               nullptr);
  if (blink == FALSE || timeout_s == G_MAXINT) return;
  timer_ = g_timeout_add_seconds(static_cast<unsigned>(std::max(timeout_s, 0)),
                                 CaretBlinkTimeout::on_quiet, this);
}

int CaretBlinkTimeout::on_input(GtkWidget* /*widget*/, void* /*event*/, void* self) {
  static_cast<CaretBlinkTimeout*>(self)->restart();
  return FALSE;  // the view handles the event as always
}

int CaretBlinkTimeout::on_quiet(void* self) {
  auto* blink = static_cast<CaretBlinkTimeout*>(self);
  blink->timer_ = 0;
  blink->resting_ = true;
  g_object_set(blink->settings_, "gtk-cursor-blink", FALSE, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace sentrel::desktop
