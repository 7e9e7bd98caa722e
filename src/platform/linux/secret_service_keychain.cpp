#include "platform/linux/secret_service_keychain.h"

#include <libsecret/secret.h>

#include <functional>
#include <string>

#include "platform/platform_constants.h"
#include "util/utf8.h"

namespace sentrel::platform {

namespace {

// After a time-out the pending call is cancelled and given this long to wind down.
constexpr guint kCancelGraceMs = 1000;

const SecretSchema& item_schema() {
  // Items are matched by their two attributes only, as a generic password is found by
  // service and account, whatever schema name another tool may have stored.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "io.norva.sentrel.GenericPassword";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

// The attribute table of one item; owned by the caller.
class Attributes {
 public:
  explicit Attributes(const std::string& account)
      : table_(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
    const std::string service(kAppIdentifier);
    g_hash_table_insert(table_, g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(table_, g_strdup("account"), g_strdup(account.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  [[nodiscard]] GHashTable* get() const { return table_; }

 private:
  GHashTable* table_;
};

// Filled in by the library's completion callback, which only runs while the private
// context is iterated.
struct PendingCall {
  GAsyncResult* result = nullptr;
};

void on_call_ready(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  static_cast<PendingCall*>(data)->result = static_cast<GAsyncResult*>(g_object_ref(result));
}

gboolean on_deadline(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

// Iterates the context until the call completes or `ms` pass; true when it completed.
bool wait_for(GMainContext* context, const PendingCall& call, guint ms) {
  bool expired = false;
  GSource* deadline = g_timeout_source_new(ms);
  g_source_set_callback(deadline, on_deadline, &expired, nullptr);
  g_source_attach(deadline, context);
  while (call.result == nullptr && !expired) g_main_context_iteration(context, TRUE);
  g_source_destroy(deadline);
  g_source_unref(deadline);
  return call.result != nullptr;
}

using StartCall = SecretServiceKeychain::StartCall;

std::string unanswered_text(std::chrono::milliseconds timeout) {
  return "no answer from the Secret Service within " + std::to_string(timeout.count()) + " ms";
}

// Starts one asynchronous libsecret call on a private main context and waits for its
// result at most `timeout`. Answers the result (the caller unrefs it), or none when no
// answer came in time. Cancelling `cancellable` ends the wait early.
std::optional<GAsyncResult*> await_call(std::chrono::milliseconds timeout, const StartCall& start,
                                        GCancellable* cancellable) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // On the heap: if the library never completes even after cancellation, the call is
  // abandoned with its context, and nothing may point into this stack frame.
  auto* call = new PendingCall;
  start(cancellable, on_call_ready, call);

  const auto timeout_ms = static_cast<guint>(timeout.count());
  bool completed = wait_for(context, *call, timeout_ms);
  if (!completed) {
    g_cancellable_cancel(cancellable);
    if (wait_for(context, *call, kCancelGraceMs)) {
      g_object_unref(call->result);
      delete call;
    }
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (!completed) return std::nullopt;
  GAsyncResult* result = call->result;
  delete call;
  return result;
}

// The error's message (never a secret), then frees it.
std::string take_message(GError* error) {
  std::string message = error->message != nullptr ? error->message : "unknown error";
  g_error_free(error);
  return message;
}

Status check_account(std::string_view account) {
  // An attribute is a C string: an embedded NUL would silently name another item.
  if (account.find('\0') != std::string_view::npos) return fail("account name contains NUL");
  return ok();
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds timeout,
                                             std::chrono::milliseconds backoff)
    : timeout_(timeout), backoff_(backoff) {}

SecretServiceKeychain::~SecretServiceKeychain() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (probe_cancel_ != nullptr) g_cancellable_cancel(probe_cancel_);
  }
  stop_changed_.notify_all();
  if (prober_.joinable()) prober_.join();
}

Result<GAsyncResult*> SecretServiceKeychain::call(const StartCall& start) {
  {
    std::lock_guard lock(mutex_);
    if (silent_) return fail("the Secret Service is not answering; asking again later");
  }
  GCancellable* cancellable = g_cancellable_new();
  const auto done = await_call(timeout_, start, cancellable);
  g_object_unref(cancellable);
  if (done) return *done;
  std::lock_guard lock(mutex_);
  if (!silent_ && !stopping_) {
    silent_ = true;
    // A probe that ran before has ended: it only ends once answered.
    if (prober_.joinable()) prober_.join();
    prober_ = std::thread([this] { probe_until_answered(); });
  }
  return fail(unanswered_text(timeout_));
}

void SecretServiceKeychain::probe_until_answered() {
  for (;;) {
    GCancellable* cancellable = nullptr;
    {
      std::unique_lock lock(mutex_);
      if (stop_changed_.wait_for(lock, backoff_, [this] { return stopping_; })) return;
      cancellable = probe_cancel_ = g_cancellable_new();
    }
    // A lookup only to learn whether the service answers at all.
    const Attributes attributes{"bearer-token"};
    const auto done = await_call(
        timeout_,
        [&](GCancellable* cancel, GAsyncReadyCallback ready, gpointer data) {
          secret_password_lookupv(&item_schema(), attributes.get(), cancel, ready, data);
        },
        cancellable);
    std::lock_guard lock(mutex_);
    probe_cancel_ = nullptr;
    g_object_unref(cancellable);
    if (done) {
      // Any answer counts, a refusal or a missing item included.
      g_object_unref(*done);
      silent_ = false;
      return;
    }
  }
}

Result<std::optional<std::string>> SecretServiceKeychain::get(std::string_view account) {
  if (auto checked = check_account(account); !checked) return fail(checked.error());
  const Attributes attributes{std::string(account)};
  auto done = call([&](GCancellable* cancel, GAsyncReadyCallback ready, gpointer data) {
    secret_password_lookupv(&item_schema(), attributes.get(), cancel, ready, data);
  });
  if (!done) return fail(done.error());

  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_finish(*done, &error);
  g_object_unref(*done);
  if (error != nullptr) return fail(take_message(error));
  if (value == nullptr) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  secret_value_unref(value);
  if (!util::is_valid_utf8(text)) return fail("stored value is not UTF-8 text");
  return std::optional<std::string>(std::move(text));
}

Status SecretServiceKeychain::set(std::string_view account, std::string_view value) {
  if (auto checked = check_account(account); !checked) return fail(checked.error());
  const std::string name(account);
  const Attributes attributes{name};
  const std::string label = std::string(kAppIdentifier) + " (" + name + ")";
  SecretValue* secret = secret_value_new(value.data() != nullptr ? value.data() : "",
                                         static_cast<gssize>(value.size()), "text/plain");
  auto done = call([&](GCancellable* cancel, GAsyncReadyCallback ready, gpointer data) {
    secret_password_storev_binary(&item_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), secret, cancel, ready, data);
  });
  secret_value_unref(secret);
  if (!done) return fail(done.error());

  GError* error = nullptr;
  const gboolean stored = secret_password_store_finish(*done, &error);
  g_object_unref(*done);
  if (error != nullptr) return fail(take_message(error));
  if (!stored) return fail("the Secret Service did not store the item");
  return ok();
}

Status SecretServiceKeychain::remove(std::string_view account) {
  if (auto checked = check_account(account); !checked) return fail(checked.error());
  const Attributes attributes{std::string(account)};
  auto done = call([&](GCancellable* cancel, GAsyncReadyCallback ready, gpointer data) {
    secret_password_clearv(&item_schema(), attributes.get(), cancel, ready, data);
  });
  if (!done) return fail(done.error());

  GError* error = nullptr;
  // FALSE without an error only means that no item matched.
  (void)secret_password_clear_finish(*done, &error);
  g_object_unref(*done);
  if (error != nullptr) return fail(take_message(error));
  return ok();
}

}  // namespace sentrel::platform
