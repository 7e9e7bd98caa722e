#include "platform/linux/notifier.h"

#include <libnotify/notify.h>

namespace sentrel::desktop {

Notifier::~Notifier() {
  std::lock_guard lock(mutex_);
  if (initialised_) notify_uninit();
}

Status Notifier::show(std::string_view title, std::string_view body) {
  std::lock_guard lock(mutex_);
  if (!initialised_) {
    if (notify_init(app_name_.c_str()) == FALSE) return fail("notifications unavailable");
    initialised_ = true;
  }
  const std::string summary(title);
  const std::string text(body);
  NotifyNotification* notification =
      notify_notification_new(summary.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (!shown) {
    std::string cause = error != nullptr ? error->message : "the notification service refused";
    g_clear_error(&error);
    return fail(cause);
  }
  return ok();
}

}  // namespace sentrel::desktop
