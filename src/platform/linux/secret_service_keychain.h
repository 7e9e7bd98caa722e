#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keychain.h"

namespace sentrel::platform {

// The keychain on Linux: generic password items of the Secret Service (gnome-keyring,
// KWallet), found by the attributes service = "io.norva.sentrel" and account = the
// account name. Values are stored as exact UTF-8 bytes with the type "text/plain".
//
// A keyring may ask for its password through a dialog and wait for it indefinitely, so
// every call runs the asynchronous API on a private main context and gives up after the
// time-out: the caller then sees an error, never a hang. Settings are read on every loop
// pass and clipboard tick, so after one call went unanswered every call fails at once
// for `backoff`; then a probe asks again in the background, as often as needed, until
// the service answers. Error texts never carry a secret.
class SecretServiceKeychain final : public Keychain {
 public:
  explicit SecretServiceKeychain(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                 std::chrono::milliseconds backoff = std::chrono::seconds(60));
  ~SecretServiceKeychain() override;
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

  [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override;
  [[nodiscard]] Status set(std::string_view account, std::string_view value) override;
  [[nodiscard]] Status remove(std::string_view account) override;

  // Starts one asynchronous libsecret call with the cancellable and completion given.
  using StartCall = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

 private:
  // The call's result (the caller unrefs it), or at once the back-off's error while the
  // service is known not to answer.
  Result<GAsyncResult*> call(const StartCall& start);
  void probe_until_answered();

  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds backoff_;
  std::mutex mutex_;
  std::condition_variable stop_changed_;
  bool silent_ = false;  // a call went unanswered and no probe has been answered since
  bool stopping_ = false;
  GCancellable* probe_cancel_ = nullptr;  // the running probe's, cancelled when the keychain goes
  std::thread prober_;
};

}  // namespace sentrel::platform
