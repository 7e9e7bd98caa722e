#include "platform/linux/page_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "platform/linux/asset_server.h"
#include "platform/linux/bridge_script.h"
#include "platform/linux/caret_blink.h"
#include "platform/linux/ui_thread.h"

namespace sentrel::desktop {

namespace {

// GTK 3 has no unbounded size hint; X11 sizes are 16-bit.
constexpr int kUnbounded = 32767;

std::string valid_utf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text);
  }
  gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(repaired);
  g_free(repaired);
  return out;
}

Status missing(std::string_view label) {
  return fail("window not found: " + std::string(label));
}

}  // namespace

// ---------------------------------------------------------------------------------
// BridgeReply

BridgeReply::BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

BridgeReply::~BridgeReply() {
  if (reply_ != nullptr) send(R"({"error":"the shell dropped the request"})");
  g_object_unref(context_);
}

void BridgeReply::send(const std::string& json_text) {
  if (reply_ == nullptr) return;
  const std::string text = valid_utf8(json_text);
  JSCValue* value = jsc_value_new_string(context_, text.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(reply_);
  reply_ = nullptr;
}

namespace {

struct ReplyHolder {
  explicit ReplyHolder(std::unique_ptr<BridgeReply> answer) : reply(std::move(answer)) {}
  ~ReplyHolder() {
    if (reply) {
      // The last copy may go away on any thread; the reply is rejected on the UI thread.
      std::shared_ptr<BridgeReply> last(std::move(reply));
      post_to_ui([last] {});
    }
  }
  std::unique_ptr<BridgeReply> reply;  // touched on the UI thread only
};

}  // namespace

std::function<void(std::string)> answer_on_ui_thread(std::unique_ptr<BridgeReply> reply) {
  auto holder = std::make_shared<ReplyHolder>(std::move(reply));
  return [holder](std::string text) {
    post_to_ui([holder, text = std::move(text)] {
      if (holder->reply) {
        holder->reply->send(text);
        holder->reply.reset();
      }
    });
  };
}

// ---------------------------------------------------------------------------------
// Window

struct PageHost::Window {
  PageHost* host = nullptr;
  platform::WindowConfig config;
  GtkWidget* widget = nullptr;  // owned by GTK until destroyed
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // our reference
  gulong destroy_handler = 0;
  bool see_through = false;  // drawn with an ARGB visual and a clear page background
};

namespace {

// The pages' light surface colour (the page body's colour in ui/src/styles/base.css,
// made opaque): what shows where a page leaves its background transparent.
constexpr GdkRGBA kPageSurface{0xfa / 255.0, 0xfc / 255.0, 0xff / 255.0, 1.0};

// Seconds between the web process's measurements of its own memory (WebKit's default: 30).
constexpr double kMemoryPollSeconds = 300.0;

// A window is see-through only where a compositor blends it with what lies below; on a
// screen that is not composited an ARGB window shows black where the page is clear.
// A window meant to show the desktop's material stays opaque: Linux desktops have none.
bool wants_see_through(const platform::WindowConfig& config, GdkScreen* screen) {
  return config.transparent && !config.window_material && gdk_screen_is_composited(screen) &&
         gdk_screen_get_rgba_visual(screen) != nullptr;
}

}  // namespace

void PageHost::apply_background(Window& window) {
  GdkScreen* screen = gtk_widget_get_screen(window.widget);
  window.see_through = wants_see_through(window.config, screen);
  gtk_widget_set_visual(window.widget, window.see_through ? gdk_screen_get_rgba_visual(screen)
                                                          : gdk_screen_get_system_visual(screen));
  gtk_widget_set_app_paintable(window.widget, window.see_through ? TRUE : FALSE);
  const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
  webkit_web_view_set_background_color(window.view, window.see_through ? &clear : &kPageSurface);
}

void PageHost::on_composited_changed(GdkScreen* screen, void* self) {
  auto* host = static_cast<PageHost*>(self);
  for (auto& [label, window] : host->windows_) {
    if (wants_see_through(window->config, screen) == window->see_through) continue;
    // A visual is chosen when a window is realized: a shown window is hidden and
    // realized again with the new one, its page staying loaded.
    const bool shown = gtk_widget_get_visible(window->widget) != FALSE;
    gtk_widget_hide(window->widget);
    gtk_widget_unrealize(window->widget);
    host->apply_background(*window);
    if (shown) (void)host->show(label);
  }
}

namespace {

gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* window = static_cast<PageHost::Window*>(data);
  gchar* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  auto answer = std::make_unique<BridgeReply>(reply, jsc_value_get_context(message));
  if (text == nullptr) {
    answer->send(R"({"error":"bridge messages are JSON texts"})");
    return TRUE;
  }
  std::string body(text);
  g_free(text);
  window->host->deliver_message(window->config.label, body, std::move(answer));
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* window = static_cast<PageHost::Window*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      if (uri != nullptr && window->host->is_own_origin(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        // Any page in a view can reach the bridge: only the application's own pages
        // may ever be loaded.
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// Closing a window (its close button, a window manager's close) hides it: the page stays
// loaded with its listeners, and the dashboard can be shown again from the tray, a
// second launch or a sign-in link. Only the application itself destroys its windows.
gboolean hide_instead_of_closing(GtkWidget* widget, GdkEvent* /*event*/, gpointer /*data*/) {
  gtk_widget_hide(widget);
  return TRUE;
}

GtkWidget* refuse_new_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                           gpointer /*data*/) {
  return nullptr;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer /*data*/) {
  std::fprintf(stderr, "sentrel: web process ended (%d); reloading the page\n",
               static_cast<int>(reason));
  webkit_web_view_reload(view);
}

}  // namespace

// ---------------------------------------------------------------------------------
// PageHost

PageHost::PageHost(Options options, MessageHandler on_message, DestroyedHandler on_destroyed)
    : options_(std::move(options)),
      on_message_(std::move(on_message)),
      on_destroyed_(std::move(on_destroyed)) {
  WebKitWebsiteDataManager* data = nullptr;
  if (options_.storage_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options_.storage_dir, error);
    std::filesystem::permissions(*options_.storage_dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    const std::string base = options_.storage_dir->string();
    const std::string cache = (*options_.storage_dir / "cache").string();
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                           "base-cache-directory", cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  // The web process measures its own memory for its memory-pressure handler by reading
  // /proc/self/smaps, which walks every page table: with WebKit's default of every 30 s
  // that was most of what an idle, hidden dashboard cost. The handler acts only when the
  // process nears a third of the machine's memory; a slower poll only delays that.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                             "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  // The pages are a local application: no page cache or large memory caches.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context_, options_.scheme, options_.assets, options_.policy);

  WebKitSettings* settings = webkit_settings_new();
  // The pages are still most of the time and paint small changes. Composited rendering
  // keeps GL surfaces per layer and recomposites (and re-blurs) the whole page for every
  // change; under software GL that cost whole cores and nearly doubled the memory, and
  // it delayed the first paint. Painting into the views directly does neither.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  settings_ = settings;
  caret_blink_ = std::make_unique<CaretBlinkTimeout>(gtk_settings_get_default());

  if (GdkScreen* screen = gdk_screen_get_default(); screen != nullptr) {
    screen_ = screen;
    composited_handler_ = g_signal_connect(screen, "composited-changed",
                                           G_CALLBACK(PageHost::on_composited_changed), this);
  }
}

PageHost::~PageHost() {
  if (composited_handler_ != 0) g_signal_handler_disconnect(screen_, composited_handler_);
  while (!windows_.empty()) {
    Window* window = windows_.begin()->second.get();
    g_signal_handler_disconnect(window->widget, window->destroy_handler);
    gtk_widget_destroy(window->widget);
    g_object_unref(window->content);
    windows_.erase(windows_.begin());
  }
  g_object_unref(settings_);
  g_object_unref(context_);
}

std::string PageHost::origin() const {
  if (!options_.dev_server.empty()) {
    std::string_view server = options_.dev_server;
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    return std::string(server);
  }
  return options_.scheme + "://" + options_.host;
}

std::string PageHost::page_url(std::string_view page) const {
  while (!page.empty() && page.front() == '/') page.remove_prefix(1);
  std::string url = origin();
  url += '/';
  url += page;
  return url;
}

bool PageHost::is_own_origin(std::string_view url) const {
  const std::string origin = this->origin();
  if (url.size() < origin.size()) return false;
  if (g_ascii_strncasecmp(url.data(), origin.data(), origin.size()) != 0) return false;
  return url.size() == origin.size() || url[origin.size()] == '/';
}

Status PageHost::create_window(const platform::WindowConfig& config) {
  if (windows_.count(config.label) > 0) return fail("window exists: " + config.label);
  auto window = std::make_unique<Window>();
  window->host = this;
  window->config = config;

  window->content = webkit_user_content_manager_new();
  const std::string script = bridge_script(config.label);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(window->content, user_script);
  webkit_user_script_unref(user_script);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(window->content, signal.c_str(), G_CALLBACK(on_script_message), window.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(window->content,
                                                                         kBridgeHandler, nullptr);

  // Every view after the first is related to it: one web process serves all pages.
  // The content manager stays per view, so a message tells which window sent it.
  WebKitWebView* related = nullptr;
  for (const auto& [label, existing] : windows_) {
    related = existing->view;
    break;
  }
  GObject* view_object = related != nullptr
                             ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                     "user-content-manager", window->content,
                                                     "settings", settings_, nullptr))
                             : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                     "user-content-manager", window->content,
                                                     "settings", settings_, nullptr));
  window->view = WEBKIT_WEB_VIEW(view_object);
  g_signal_connect(window->view, "decide-policy", G_CALLBACK(on_decide_policy), window.get());
  g_signal_connect(window->view, "create", G_CALLBACK(refuse_new_view), window.get());
  g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   window.get());

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(widget);
  window->widget = widget;
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_role(gtk_window, config.label.c_str());
  gtk_window_set_default_size(gtk_window, config.width, config.height);
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width.value_or(kUnbounded);
    geometry.max_height = config.max_height.value_or(kUnbounded);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
  }
  gtk_window_set_resizable(gtk_window, config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(gtk_window, config.decorated ? TRUE : FALSE);
  gtk_window_set_keep_above(gtk_window, config.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(gtk_window, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(gtk_window, config.skip_taskbar ? TRUE : FALSE);
  if (config.centered) {
    gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
  } else {
    gtk_window_move(gtk_window, config.x, config.y);
  }
  apply_background(*window);
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(window->view));
  gtk_widget_show(GTK_WIDGET(window->view));
  caret_blink_->watch(GTK_WIDGET(window->view));
  g_signal_connect(widget, "delete-event", G_CALLBACK(hide_instead_of_closing), nullptr);
  window->destroy_handler =
      g_signal_connect(widget, "destroy", G_CALLBACK(PageHost::on_window_destroyed), this);

  webkit_web_view_load_uri(window->view, page_url(config.page).c_str());
  if (config.visible) gtk_widget_show(widget);
  windows_.emplace(config.label, std::move(window));
  return ok();
}

void PageHost::deliver_message(const std::string& label, const std::string& message,
                               std::unique_ptr<BridgeReply> reply) {
  on_message_(label, message, std::move(reply));
}

void PageHost::on_window_destroyed(GtkWidget* widget, void* self) {
  auto* host = static_cast<PageHost*>(self);
  for (auto it = host->windows_.begin(); it != host->windows_.end(); ++it) {
    if (it->second->widget != widget) continue;
    const std::string label = it->first;
    g_object_unref(it->second->content);
    host->windows_.erase(it);
    if (host->on_destroyed_) host->on_destroyed_(label);
    return;
  }
}

PageHost::Window* PageHost::find(std::string_view label) const {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool PageHost::has_window(std::string_view label) const {
  return find(label) != nullptr;
}

std::vector<std::string> PageHost::labels() const {
  std::vector<std::string> out;
  for (const auto& [label, window] : windows_) out.push_back(label);
  return out;
}

GtkWidget* PageHost::window_widget(std::string_view label) const {
  const Window* window = find(label);
  return window == nullptr ? nullptr : window->widget;
}

Status PageHost::show(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  GtkWindow* gtk_window = GTK_WINDOW(window->widget);
  if (!gtk_widget_get_visible(window->widget)) {
    if (!window->config.centered) {
      // A window manager may place a re-mapped window anew; keep the configured place.
      gtk_window_move(gtk_window, window->config.x, window->config.y);
    }
    if (window->config.height_when_shown) {
      int width = 0;
      int height = 0;
      gtk_window_get_size(gtk_window, &width, &height);
      gtk_window_resize(gtk_window, width, *window->config.height_when_shown);
    }
  }
  gtk_widget_show(window->widget);
  return ok();
}

Status PageHost::hide(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  gtk_widget_hide(window->widget);
  return ok();
}

Status PageHost::focus(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  gtk_window_present(GTK_WINDOW(window->widget));
  gtk_widget_grab_focus(GTK_WIDGET(window->view));
  return ok();
}

Status PageHost::center(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  GtkWindow* gtk_window = GTK_WINDOW(window->widget);
  GdkDisplay* display = gtk_widget_get_display(window->widget);
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(gtk_window, &x, &y);
  gtk_window_get_size(gtk_window, &width, &height);
  GdkWindow* gdk_window = gtk_widget_get_window(window->widget);
  GdkMonitor* monitor =
      gdk_window != nullptr
          ? gdk_display_get_monitor_at_window(display, gdk_window)
          : gdk_display_get_monitor_at_point(display, x + width / 2, y + height / 2);
  if (monitor == nullptr) return fail("no monitor for window " + std::string(label));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(gtk_window, area.x + (area.width - width) / 2,
                  area.y + (area.height - height) / 2);
  return ok();
}

Result<bool> PageHost::is_visible(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) return fail("window not found: " + std::string(label));
  return gtk_widget_get_visible(window->widget) != FALSE;
}

Status PageHost::eval(std::string_view label, std::string_view script) {
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  const std::string text = valid_utf8(script);
  webkit_web_view_evaluate_javascript(window->view, text.c_str(), static_cast<gssize>(text.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return ok();
}

void PageHost::emit(std::string_view event, std::string_view payload_json) {
  const std::string name = valid_utf8(event);
  const std::string payload = valid_utf8(payload_json);
  const std::string_view body = deliver_function_body();
  for (const auto& [label, window] : windows_) {
    // The event and its payload travel as string arguments of a function call, never
    // spliced into script text, so no payload can become code.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "event", g_variant_new_string(name.c_str()));
    g_variant_dict_insert_value(&arguments, "payload", g_variant_new_string(payload.c_str()));
    webkit_web_view_call_async_javascript_function(
        window->view, body.data(), static_cast<gssize>(body.size()), g_variant_dict_end(&arguments),
        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace sentrel::desktop
