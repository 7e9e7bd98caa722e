#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "util/result.h"

namespace sentrel::desktop {

// Desktop notifications through libnotify (org.freedesktop.Notifications). Safe from any
// thread: calls are serialised and each is one synchronous bus request.
class Notifier {
 public:
  explicit Notifier(std::string app_name) : app_name_(std::move(app_name)) {}
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Shows one notification. Error: no notification service on the bus, or it refused.
  [[nodiscard]] Status show(std::string_view title, std::string_view body);

 private:
  std::mutex mutex_;
  std::string app_name_;
  bool initialised_ = false;
};

}  // namespace sentrel::desktop
