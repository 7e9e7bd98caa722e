#include "platform/linux/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <fstream>
#include <set>

namespace sentrel::desktop {

namespace {

constexpr const char* kIndicatorId = "norva-sentrel";
constexpr const char* kIconName = "norva-sentrel-tray";
constexpr const char* kItemIdKey = "norva-menu-id";

void on_item_activated(GtkMenuItem* item, gpointer data) {
  auto* tray = static_cast<TrayIndicator*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id != nullptr) tray->activate(id);
}

platform::Image image_from_pixbuf(GdkPixbuf* pixbuf) {
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                     : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  platform::Image image;
  image.width = gdk_pixbuf_get_width(rgba);
  image.height = gdk_pixbuf_get_height(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  const auto row_bytes = static_cast<std::size_t>(image.width) * 4;
  image.rgba.resize(row_bytes * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * stride, row_bytes,
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row_bytes) * y);
  }
  g_object_unref(rgba);
  return image;
}

}  // namespace

TrayIndicator::~TrayIndicator() {
  if (indicator_ != nullptr) g_object_unref(indicator_);
  if (menu_ != nullptr) g_object_unref(menu_);
}

Result<std::string> encode_png(const platform::Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return fail("image has no pixels");
  }
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                               image.height, image.width * 4, nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string cause = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return fail("encode png: " + cause);
  }
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

Result<platform::Image> decode_image_bytes(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                              &error) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) != FALSE;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!written || !closed || pixbuf == nullptr) {
    std::string cause = error != nullptr ? error->message : "not an image";
    g_clear_error(&error);
    g_object_unref(loader);
    return fail("decode image: " + cause);
  }
  platform::Image image = image_from_pixbuf(pixbuf);
  g_object_unref(loader);
  return image;
}

Status TrayIndicator::create(platform::TrayConfig config, const std::filesystem::path& icon_dir) {
  if (indicator_ != nullptr) return fail("the tray icon exists already");
  std::set<std::string> ids;
  for (const auto& item : config.menu) {
    if (item.separator) continue;
    if (item.id.empty() || item.text.empty()) return fail("menu item without id or text");
    if (!ids.insert(item.id).second) return fail("menu item id used twice: " + item.id);
  }
  auto png = encode_png(config.icon);
  if (!png) return fail("tray icon: " + png.error());
  std::error_code error;
  std::filesystem::create_directories(icon_dir, error);
  const auto icon_file = icon_dir / (std::string(kIconName) + ".png");
  {
    std::ofstream out(icon_file, std::ios::binary | std::ios::trunc);
    out << *png;
    if (!out) return fail("tray icon: cannot write " + icon_file.string());
  }

  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const auto& item : config.menu) {
    GtkWidget* entry = item.separator ? gtk_separator_menu_item_new()
                                      : gtk_menu_item_new_with_label(item.text.c_str());
    if (!item.separator) {
      g_object_set_data_full(G_OBJECT(entry), kItemIdKey, g_strdup(item.id.c_str()), g_free);
      g_signal_connect(entry, "activate", G_CALLBACK(on_item_activated), this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    gtk_widget_show(entry);
  }

  AppIndicator* indicator = app_indicator_new_with_path(
      kIndicatorId, kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
  if (indicator == nullptr) {
    g_object_unref(menu);
    return fail("the tray icon could not be created");
  }
  app_indicator_set_icon_full(indicator, kIconName, config.tooltip.c_str());
  app_indicator_set_title(indicator, config.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  indicator_ = indicator;
  menu_ = menu;
  on_menu_ = std::move(config.on_menu);
  return ok();
}

void TrayIndicator::activate(const std::string& item_id) {
  if (on_menu_) on_menu_(item_id);
}

}  // namespace sentrel::desktop
