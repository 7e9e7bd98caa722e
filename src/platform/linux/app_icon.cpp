#include "platform/linux/app_icon.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/linux/process_paths.h"

namespace sentrel::desktop {

void use_application_icon(std::string_view name) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (theme == nullptr) return;
  if (const auto dir = executable_dir()) {
    const auto icons = dir->parent_path() / "share" / "icons";
    gtk_icon_theme_append_search_path(theme, icons.c_str());
  }
  const std::string icon(name);
  GList* sizes = nullptr;
  // Up to 128 px: GDK hands the window manager no larger size anyway (the window's icon
  // property has a size limit), yet loading and converting the 256 and 512 px images
  // cost about 30 ms before the first window could be mapped.
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    GdkPixbuf* pixbuf =
        gtk_icon_theme_load_icon(theme, icon.c_str(), size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
    if (pixbuf != nullptr) sizes = g_list_append(sizes, pixbuf);
  }
  if (sizes != nullptr) gtk_window_set_default_icon_list(sizes);
  g_list_free_full(sizes, g_object_unref);
}

}  // namespace sentrel::desktop
