#include "platform/linux/gtk_shell.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/app_icon.h"
#include "platform/linux/asset_server.h"
#include "platform/linux/bridge_router.h"
#include "platform/linux/embedded_assets.h"
#include "platform/linux/process_paths.h"
#include "platform/linux/ui_thread.h"
#include "platform/linux/web_view_environment.h"
#include "platform/platform_constants.h"
#include "util/json_writer.h"

namespace sentrel::desktop {

namespace {

constexpr auto kVisibilityTimeout = std::chrono::seconds(2);
constexpr const char* kDeepLinkEvent = "deep-link://new-url";

std::string gerror_text(GError* error, const char* fallback) {
  std::string text = error != nullptr ? error->message : fallback;
  g_clear_error(&error);
  return text;
}

}  // namespace

GtkShell::GtkShell(std::unique_ptr<platform::Keychain> keychain)
    : keychain_(std::move(keychain)), notifier_("NORVA Cybersecurity Agent") {
  // The environment must be final before the first worker thread exists.
  put_stand_in_tools_on_path();
  changed_environment_ = set_web_view_environment();
  launch_arguments_ = launch_arguments();
  // Tasks do not wait for timers, tools or requests (sleeps are timers, blocking work
  // hands its result back), so a few task threads serve every command; the blocking pool
  // grows while jobs hold its threads (open chat streams, slow tools) and shrinks again.
  runtime_ = std::make_unique<platform::ThreadPoolRuntime>(8, 4);
}

GtkShell::~GtkShell() {
  runtime_.reset();
  pages_.reset();
  if (application_ != nullptr) g_object_unref(application_);
}

void GtkShell::manage(std::shared_ptr<AppState> state, std::shared_ptr<store::AppStore> store) {
  state_ = std::move(state);
  store_ = std::move(store);
}

int GtkShell::run(platform::ShellSetup setup) {
  setup_ = std::move(setup);
  const auto& config = setup_.config;
  g_set_prgname(config.url_scheme.c_str());
  g_set_application_name(config.product_name.c_str());
  application_ = gtk_application_new(config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  GApplication* application = G_APPLICATION(application_);
  g_signal_connect(application, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(application, "open", G_CALLBACK(on_open), this);

  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    std::fprintf(stderr, "Failed to build the application: %s\n",
                 gerror_text(error, "cannot register on the session bus").c_str());
    return 1;
  }

  std::vector<char*> argv;
  for (auto& argument : launch_arguments_) argv.push_back(argument.data());
  if (argv.empty()) argv.push_back(const_cast<char*>("norva_sentrel"));
  if (g_application_get_is_remote(application)) {
    // Another instance runs: hand it this launch (its links, or an activation) and end.
    return g_application_run(application, static_cast<int>(argv.size()), argv.data());
  }
  // The primary instance took its launch links from the command line already; it starts
  // with an activation only. The tray keeps the application alive without windows.
  g_application_hold(application);
  const int status = g_application_run(application, 1, argv.data());
  end_process(status);
}

void GtkShell::on_startup(GApplication* /*application*/, void* self) {
  auto* shell = static_cast<GtkShell*>(self);
  use_application_icon(shell->setup_.config.icon_name);
  if (shell->setup_.on_shortcut) {
    shell->shortcuts_.bind(shell->setup_.shortcuts, [shell](const platform::Shortcut& shortcut,
                                                            platform::ShortcutState state) {
      shell->setup_.on_shortcut(*shell, shortcut, state);
    });
  }
}

void GtkShell::on_activate(GApplication* /*application*/, void* self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->started_) {
    shell->start_windows_and_setup();
    return;
  }
  // A second launch without links: bring the dashboard forward when it still exists.
  if (shell->pages_ && shell->pages_->has_window(platform::kMainWindow)) {
    (void)shell->pages_->show(platform::kMainWindow);
    (void)shell->pages_->focus(platform::kMainWindow);
  }
}

void GtkShell::on_open(GApplication* /*application*/, GFile** files, int count,
                       const char* /*hint*/, void* self) {
  auto* shell = static_cast<GtkShell*>(self);
  json::Writer payload;
  payload.begin_array();
  for (int i = 0; i < count; ++i) {
    gchar* uri = g_file_get_uri(files[i]);
    payload.value(std::string_view(uri != nullptr ? uri : ""));
    g_free(uri);
  }
  payload.end_array();
  shell->deliver_shell_event(kDeepLinkEvent, payload.str());
}

void GtkShell::deliver_shell_event(const std::string& event, const std::string& payload) {
  const auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  for (const auto& handler : it->second) handler(payload);
}

void GtkShell::start_windows_and_setup() {
  started_ = true;
  const auto& config = setup_.config;
  PageHost::Options options;
  options.assets = embedded_assets();
  options.policy = content_security_policy(config.content_security_policy, inline_script_hashes());
  options.dev_server = SENTREL_DEV_SERVER_URL;
  if (const auto base = platform::data_dir_base()) {
    options.storage_dir = *base / config.identifier / "webkit";
  }
  pages_ = std::make_unique<PageHost>(
      std::move(options),
      [this](const std::string& label, const std::string& message,
             std::unique_ptr<BridgeReply> reply) {
        on_bridge_message(label, message, std::move(reply));
      },
      [this](const std::string& label) {
        std::lock_guard lock(windows_mutex_);
        live_windows_.erase(label);
      });
  for (const auto& window : config.windows) {
    const Status created = pages_->create_window(window);
    if (!created) fail_setup(created.error());
    {
      std::lock_guard lock(windows_mutex_);
      live_windows_.insert(window.label);
    }
    // The map request of a shown window would otherwise wait in the display connection's
    // buffer until the main loop runs again, after the other windows and the set-up.
    if (window.visible) gdk_display_flush(gdk_display_get_default());
  }
  if (setup_.on_setup) {
    const Status set_up = setup_.on_setup(*this);
    if (!set_up) fail_setup(set_up.error());
  }
}

void GtkShell::fail_setup(const std::string& reason) {
  const std::string message = "Failed to setup app: " + reason;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  show_startup_failure(setup_.config.product_name, message);
  end_process(1);
}

void GtkShell::show_startup_failure(std::string_view title, std::string_view message) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) return;
  const std::string title_text(title);
  const std::string message_text(message);
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                             "%s could not start", title_text.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message_text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
  gtk_window_set_role(GTK_WINDOW(dialog), "startup-error");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Any answer ends it: the Close button, Escape, or the window manager's close.
  (void)gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending() != FALSE) gtk_main_iteration();
}

void GtkShell::on_bridge_message(const std::string& label, const std::string& message,
                                 std::unique_ptr<BridgeReply> reply) {
  BridgeAnswer answer = answer_on_ui_thread(std::move(reply));
  BridgeServices services;
  services.dispatch = [this](platform::CommandCall call) {
    return setup_.dispatch && setup_.dispatch(*this, std::move(call));
  };
  services.open_url = [this](std::string_view url) { return open_url(url); };
  services.window_op = [this](std::string_view window, std::string_view op) -> Status {
    if (!pages_) return fail("no windows");
    if (op == "show") return pages_->show(window);
    if (op == "hide") return pages_->hide(window);
    return pages_->focus(window);
  };
  route_bridge_message(setup_.config.grants, label, message, std::move(answer), services);
}

// ---------------------------------------------------------------------------------
// AppHandle

void GtkShell::emit(std::string_view event, std::string_view payload_json) {
  post_to_ui([this, event = std::string(event), payload = std::string(payload_json)] {
    if (pages_) pages_->emit(event, payload);
  });
}

bool GtkShell::has_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  return live_windows_.find(label) != live_windows_.end();
}

Status GtkShell::window_request(std::string_view label, std::function<Status(PageHost&)> request) {
  if (on_ui_thread()) {
    if (!pages_) return fail("window not found: " + std::string(label));
    return request(*pages_);
  }
  if (!has_window(label)) return fail("window not found: " + std::string(label));
  // Posted in order and not awaited; a window closed in between makes it a no-op.
  post_to_ui([this, request = std::move(request)] {
    if (pages_) (void)request(*pages_);
  });
  return ok();
}

Status GtkShell::show_window(std::string_view label) {
  return window_request(
      label, [label = std::string(label)](PageHost& pages) { return pages.show(label); });
}

Status GtkShell::hide_window(std::string_view label) {
  return window_request(
      label, [label = std::string(label)](PageHost& pages) { return pages.hide(label); });
}

Status GtkShell::focus_window(std::string_view label) {
  return window_request(
      label, [label = std::string(label)](PageHost& pages) { return pages.focus(label); });
}

Status GtkShell::center_window(std::string_view label) {
  return window_request(
      label, [label = std::string(label)](PageHost& pages) { return pages.center(label); });
}

Status GtkShell::eval_in_window(std::string_view label, std::string_view script) {
  return window_request(label, [label = std::string(label), script = std::string(script)](
                                   PageHost& pages) { return pages.eval(label, script); });
}

Result<bool> GtkShell::is_window_visible(std::string_view label) {
  Result<bool> answer = fail("window not found: " + std::string(label));
  const bool ran = run_on_ui_and_wait(
      [&] {
        if (pages_) answer = pages_->is_visible(label);
      },
      kVisibilityTimeout);
  if (!ran) return fail("the window system did not answer in time");
  return answer;
}

Status GtkShell::notify(std::string_view title, std::string_view body) {
  return notifier_.show(title, body);
}

Status GtkShell::open_url(std::string_view url) {
  GError* error = nullptr;
  const std::string uri(url);
  // The application that opens the link starts with the user's environment, not with
  // what this process set for its own web views.
  GAppLaunchContext* context = g_app_launch_context_new();
  restore_for_launched_applications(changed_environment_, context);
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error) != FALSE;
  g_object_unref(context);
  if (!launched) return fail(gerror_text(error, "no application opens this link"));
  return ok();
}

std::optional<std::string> GtkShell::side_program(std::string_view name) {
  return side_program_path(name);
}

void GtkShell::relaunch() {
  post_to_ui([this] {
    release_bus_name();
    std::fflush(nullptr);
    const std::string failure = exec_self(setup_.config.url_scheme);
    std::fprintf(stderr, "sentrel: relaunch failed: %s\n", failure.c_str());
  });
}

void GtkShell::exit(int code) {
  post_to_ui([this, code] { end_process(code); });
}

void GtkShell::end_process(int code) {
  // Worker threads may be inside a long request or a tool run; nothing is left to flush
  // (every store write is complete when its call returns), so the process ends without
  // joining them.
  std::fflush(nullptr);
  _exit(code);
}

void GtkShell::release_bus_name() {
  if (application_ == nullptr) return;
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_));
  if (bus == nullptr) return;
  // Released and confirmed before the new image starts, so that it becomes the primary
  // instance instead of handing its launch to this one.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", setup_.config.identifier.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------
// DesktopApp

Result<platform::Image> GtkShell::decode_image(std::string_view bytes) {
  return decode_image_bytes(bytes);
}

std::optional<platform::Image> GtkShell::default_window_icon() {
  GList* icons = gtk_window_get_default_icon_list();
  if (icons == nullptr) return std::nullopt;
  // Of the sizes the windows have, the one nearest to what the tray draws.
  auto* pixbuf = GDK_PIXBUF(icons->data);
  for (GList* item = icons; item != nullptr; item = item->next) {
    auto* candidate = GDK_PIXBUF(item->data);
    if (std::abs(gdk_pixbuf_get_width(candidate) - kTrayIconSize) <
        std::abs(gdk_pixbuf_get_width(pixbuf) - kTrayIconSize)) {
      pixbuf = candidate;
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  std::optional<platform::Image> image;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    if (auto decoded = decode_image_bytes(std::string_view(buffer, size)))
      image = std::move(*decoded);
    g_free(buffer);
  }
  g_list_free(icons);
  return image;
}

Status GtkShell::create_tray(platform::TrayConfig tray) {
  // Not g_get_user_runtime_dir(): GLib takes a relative XDG_RUNTIME_DIR as it is, and the
  // tray host, another process, would then look for the icon somewhere else.
  std::filesystem::path dir = platform::user_runtime_dir().value_or(g_get_user_cache_dir());
  dir /= setup_.config.url_scheme;
  return tray_.create(std::move(tray), dir);
}

Result<std::vector<std::string>> GtkShell::launch_links() {
  if (launch_arguments_.size() <= 1) return std::vector<std::string>{};
  return std::vector<std::string>(launch_arguments_.begin() + 1, launch_arguments_.end());
}

void GtkShell::listen(std::string_view event, std::function<void(std::string_view)> handler) {
  auto it = listeners_.find(event);
  if (it == listeners_.end())
    it =
        listeners_.emplace(std::string(event), std::vector<std::function<void(std::string_view)>>{})
            .first;
  it->second.push_back(std::move(handler));
}

}  // namespace sentrel::desktop
