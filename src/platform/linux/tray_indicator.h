#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/desktop_shell.h"
#include "util/result.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace sentrel::desktop {

// The tray icon as a StatusNotifier item (Ayatana AppIndicator) with its menu. The menu
// is exported on the session bus, so it works with any StatusNotifier host, and
// without one the item simply stays unseen. UI thread only.
class TrayIndicator {
 public:
  TrayIndicator() = default;
  ~TrayIndicator();
  TrayIndicator(const TrayIndicator&) = delete;
  TrayIndicator& operator=(const TrayIndicator&) = delete;

  // Builds the menu and the indicator. The icon is written as a PNG file into
  // `icon_dir`, since indicators name their icon by file. Error: an entry without id or
  // text, a repeated id, an icon that cannot be written, or a second tray.
  [[nodiscard]] Status create(platform::TrayConfig config, const std::filesystem::path& icon_dir);

  // Runs the menu handler as a click on the item would (the item's "activate").
  void activate(const std::string& item_id);

 private:
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::function<void(std::string_view)> on_menu_;
};

// Encodes an RGBA image as PNG bytes. Error: an empty or inconsistent image.
[[nodiscard]] Result<std::string> encode_png(const platform::Image& image);

// Decodes image bytes (PNG and the other formats GdkPixbuf reads) to RGBA.
[[nodiscard]] Result<platform::Image> decode_image_bytes(std::string_view bytes);

}  // namespace sentrel::desktop
