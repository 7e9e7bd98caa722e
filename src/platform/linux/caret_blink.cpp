#include "platform/linux/caret_blink.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace sentrel::desktop {

namespace {

// Resting is a blink time far beyond any session (about 12 days for each phase), not
// blinking turned off: WebKit 2.50 with blinking off keeps re-arming a zero-delay caret
// timer while the caret is shown (5 % of a core), and leaves a hidden caret hidden.
constexpr int kRestingBlinkTimeMs = G_MAXINT;
// The new blink time reaches the web process asynchronously; the caret is restarted
// (shown, for one phase of the new time) once it has surely arrived.
constexpr unsigned kShowCaretDelayMs = 250;
// Focusing the focused element again restarts its caret. Nothing in the pages listens to
// focus changes, and nothing is painted between the two.
constexpr const char* kShowCaret =
    "(() => { const e = document.activeElement;"
    " if (e && e !== document.body) { e.blur(); e.focus({ preventScroll: true }); } })();";

}  // namespace

CaretBlinkTimeout::CaretBlinkTimeout(GtkSettings* settings) : settings_(settings) {}

CaretBlinkTimeout::~CaretBlinkTimeout() {
  if (timer_ != 0) g_source_remove(timer_);
  if (last_input_ != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(last_input_), reinterpret_cast<void**>(&last_input_));
  }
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
  gtk_settings_reset_property(settings_, "gtk-cursor-blink-time");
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

int CaretBlinkTimeout::on_input(GtkWidget* widget, void* /*event*/, void* self) {
  auto* blink = static_cast<CaretBlinkTimeout*>(self);
  if (blink->last_input_ != widget) {
    if (blink->last_input_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(blink->last_input_),
                                   reinterpret_cast<void**>(&blink->last_input_));
    }
    blink->last_input_ = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<void**>(&blink->last_input_));
  }
  blink->restart();
  return FALSE;  // the view handles the event as always
}

int CaretBlinkTimeout::on_quiet(void* self) {
  auto* blink = static_cast<CaretBlinkTimeout*>(self);
  blink->resting_ = true;
  g_object_set(blink->settings_, "gtk-cursor-blink-time", kRestingBlinkTimeMs, nullptr);
  blink->timer_ = g_timeout_add(kShowCaretDelayMs, CaretBlinkTimeout::on_rested, self);
  return G_SOURCE_REMOVE;
}

int CaretBlinkTimeout::on_rested(void* self) {
  auto* blink = static_cast<CaretBlinkTimeout*>(self);
  blink->timer_ = 0;
  if (blink->last_input_ != nullptr && WEBKIT_IS_WEB_VIEW(blink->last_input_)) {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(blink->last_input_), kShowCaret, -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace sentrel::desktop
