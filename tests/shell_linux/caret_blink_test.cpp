#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "gtk_test_support.h"
#include "platform/linux/page_host.h"

namespace sentrel::desktop {
namespace {

using sentrel::testing::pump_until;

// Blinking at the desktop's pace (GTK's default blink time here), not resting.
bool blinking(GtkSettings* settings) {
  gboolean blink = FALSE;
  int blink_time_ms = 0;
  g_object_get(settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &blink_time_ms,
               nullptr);
  return blink != FALSE && blink_time_ms == 1200;
}

// What a key press on the page's view looks like to the shell.
void press_key(GtkWidget* view) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  event->key.keyval = GDK_KEY_a;
  event->key.time = GDK_CURRENT_TIME;
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

// WebKit repaints a focused field's caret twice a second for as long as it has focus;
// like GTK's own text fields, the views stop blinking after the desktop's
// gtk-cursor-blink-timeout without input, and blink again on the next input.
TEST(CaretBlink, StopsAfterTheDesktopsQuietTimeAndResumesOnInput) {
  ASSERT_TRUE(sentrel::testing::init_gtk()) << "no display";
  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-cursor-blink-timeout", 1, nullptr);
  ASSERT_TRUE(blinking(settings));

  PageHost host(
      {}, [](const std::string&, const std::string&, std::unique_ptr<BridgeReply>) {}, nullptr);
  platform::WindowConfig config;
  config.label = "main";
  config.page = "index.html";
  config.width = 400;
  config.height = 300;
  config.visible = true;
  ASSERT_TRUE(host.create_window(config));
  GtkWidget* view = gtk_bin_get_child(GTK_BIN(host.window_widget("main")));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_realized(view) != FALSE; }));

  press_key(view);
  EXPECT_TRUE(blinking(settings));
  EXPECT_TRUE(pump_until([&] { return !blinking(settings); })) << "still blinking";

  press_key(view);
  EXPECT_TRUE(blinking(settings)) << "input did not bring the blinking back";
  EXPECT_TRUE(pump_until([&] { return !blinking(settings); }));
  gtk_settings_reset_property(settings, "gtk-cursor-blink-timeout");
}

}  // namespace
}  // namespace sentrel::desktop
