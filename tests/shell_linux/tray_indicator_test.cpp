#include "platform/linux/tray_indicator.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/temp_home.h"
#include "gtk_test_support.h"
#include "shell/fallback_icon_png.h"

namespace sentrel::desktop {
namespace {

using sentrel::testing::pump_until;

// The indicator's menu as the session bus shows it (com.canonical.dbusmenu), which is
// what a StatusNotifier host reads and clicks.
class ExportedMenu {
 public:
  ExportedMenu() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}
  ~ExportedMenu() { g_object_unref(bus_); }

  // Labels of the top-level items ("-" for a separator) with their ids.
  std::vector<std::pair<int, std::string>> items() {
    GVariant* reply = call("GetLayout", g_variant_new("(iias)", 0, -1, nullptr));
    std::vector<std::pair<int, std::string>> out;
    if (reply == nullptr) return out;
    GVariant* layout = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      gint32 id = 0;
      GVariant* properties = nullptr;
      g_variant_get_child(child, 0, "i", &id);
      properties = g_variant_get_child_value(child, 1);
      const gchar* label = nullptr;
      const gchar* type = nullptr;
      g_variant_lookup(properties, "label", "&s", &label);
      g_variant_lookup(properties, "type", "&s", &type);
      out.emplace_back(id, type != nullptr && std::string(type) == "separator"
                               ? std::string("-")
                               : std::string(label != nullptr ? label : ""));
      g_variant_unref(properties);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(reply);
    return out;
  }

  void click(int id) {
    GVariant* reply =
        call("Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0U));
    if (reply != nullptr) g_variant_unref(reply);
  }

 private:
  // Asynchronous, with the loop running: the menu is served by this very process.
  GVariant* call(const char* method, GVariant* arguments) {
    struct Pending {
      bool done = false;
      GVariant* reply = nullptr;
      std::string error;
    } pending;
    g_dbus_connection_call(
        bus_, g_dbus_connection_get_unique_name(bus_), kPath, "com.canonical.dbusmenu", method,
        arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* state = static_cast<Pending*>(data);
          GError* error = nullptr;
          state->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error != nullptr) {
            state->error = error->message;
            g_error_free(error);
          }
          state->done = true;
        },
        &pending);
    pump_until([&] { return pending.done; }, std::chrono::seconds(6));
    return pending.reply;
  }

  static constexpr const char* kPath = "/org/ayatana/NotificationItem/norva_sentrel/Menu";
  GDBusConnection* bus_;
};

platform::TrayConfig tray_config(std::vector<std::string>* clicks) {
  platform::TrayConfig config;
  auto icon = decode_image_bytes(lib::fallback_icon_png());
  EXPECT_TRUE(icon);
  config.icon = *icon;
  config.tooltip = "NORVA Cybersecurity Agent";
  config.menu = {{"one", "First", false}, {"", "", true}, {"two", "Second", false}};
  config.on_menu = [clicks](std::string_view id) { clicks->emplace_back(id); };
  return config;
}

TEST(TrayIndicator, ExportsTheMenuAndRoutesClicksById) {
  ASSERT_TRUE(sentrel::testing::init_gtk());
  sentrel::testing::TempHome home;
  std::vector<std::string> clicks;
  TrayIndicator tray;
  ASSERT_TRUE(tray.create(tray_config(&clicks), home.path() / "icons"));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "icons" / "norva-sentrel-tray.png"));

  ExportedMenu menu;
  std::vector<std::pair<int, std::string>> items;
  ASSERT_TRUE(pump_until([&] {
    items = menu.items();
    return items.size() == 3;
  }));
  EXPECT_EQ(items[0].second, "First");
  EXPECT_EQ(items[1].second, "-");
  EXPECT_EQ(items[2].second, "Second");
  menu.click(items[2].first);
  ASSERT_TRUE(pump_until([&] { return !clicks.empty(); }));
  EXPECT_EQ(clicks, std::vector<std::string>{"two"});

  EXPECT_EQ(tray.create(tray_config(&clicks), home.path()).error(), "the tray icon exists already");
}

TEST(TrayIndicator, RefusesMenusWithoutIdsOrWithRepeatedIds) {
  ASSERT_TRUE(sentrel::testing::init_gtk());
  sentrel::testing::TempHome home;
  std::vector<std::string> clicks;
  {
    auto config = tray_config(&clicks);
    config.menu.push_back({"", "No id", false});
    TrayIndicator tray;
    EXPECT_EQ(tray.create(config, home.path()).error(), "menu item without id or text");
  }
  {
    auto config = tray_config(&clicks);
    config.menu.push_back({"one", "Again", false});
    TrayIndicator tray;
    EXPECT_EQ(tray.create(config, home.path()).error(), "menu item id used twice: one");
  }
}

TEST(TrayIndicator, TheCompiledIconIsA32PixelMarkOnATransparentGround) {
  const auto icon = decode_image_bytes(lib::fallback_icon_png());
  ASSERT_TRUE(icon) << icon.error();
  ASSERT_EQ(icon->width, 32);
  ASSERT_EQ(icon->height, 32);
  const auto pixel = [&](int x, int y) {
    return &icon->rgba[static_cast<std::size_t>(y * 32 + x) * 4];
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);     // corner: transparent
  EXPECT_EQ(pixel(31, 16)[3], 0);   // right edge: transparent
  EXPECT_EQ(pixel(5, 26)[3], 255);  // tile: opaque near-white
  EXPECT_GT(pixel(5, 26)[0], 240);
  const auto* check = pixel(14, 19);  // on the check mark: blue
  EXPECT_GT(check[2], 200);
  EXPECT_LT(check[0], 100);

  const auto round_trip = encode_png(*icon);
  ASSERT_TRUE(round_trip);
  EXPECT_EQ(decode_image_bytes(*round_trip)->rgba, icon->rgba);
  EXPECT_FALSE(decode_image_bytes("not an image"));
}

}  // namespace
}  // namespace sentrel::desktop
