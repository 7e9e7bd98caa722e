#pragma once

#include <gio/gio.h>

#include <thread>

namespace sentrel::testing {

// Claims the Secret Service's bus name on the session bus with an object whose calls are
// queued on a main context that nobody runs: every request stays unanswered, like a
// keyring waiting on a password dialog, until start_answering() refuses them all.
class UnansweringSecretService {
 public:
  // Throws std::runtime_error when the bus or the name cannot be had.
  UnansweringSecretService();
  ~UnansweringSecretService();
  UnansweringSecretService(const UnansweringSecretService&) = delete;
  UnansweringSecretService& operator=(const UnansweringSecretService&) = delete;

  // From now on every call, queued ones included, is answered with the error
  // "the test service refuses".
  void start_answering();

 private:
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  GMainContext* frozen_ = nullptr;
  guint registration_ = 0;
  GMainLoop* answering_ = nullptr;
  std::thread answerer_;
};

}  // namespace sentrel::testing
