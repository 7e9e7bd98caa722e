#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_shell.h"
#include "platform/linux/embedded_assets.h"
#include "util/result.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkScreen GdkScreen;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace sentrel::desktop {

class CaretBlinkTimeout;

// The answer to one bridge message. UI thread only; answering twice is ignored, and a
// reply dropped without an answer rejects the page's promise.
class BridgeReply {
 public:
  BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~BridgeReply();
  BridgeReply(const BridgeReply&) = delete;
  BridgeReply& operator=(const BridgeReply&) = delete;

  // Resolves the page's request with this JSON text ({"ok":...} or {"error":...}).
  void send(const std::string& json_text);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// An answer function for a reply that may be called from any thread (only the first call
// counts); the reply itself is used on the UI thread. When every copy of the function is
// gone without an answer, the page's request is rejected instead of left pending.
std::function<void(std::string reply_json)> answer_on_ui_thread(std::unique_ptr<BridgeReply> reply);

// The windows of the application and the pages in them: one WebKit context serving the
// embedded pages under a custom scheme, one web process shared by all views, the
// page-side bridge in every page, and the navigation rules. UI thread only.
class PageHost {
 public:
  struct Options {
    std::string scheme = "norva-ui";
    std::string host = "app";
    // When set ("http://localhost:1420"), the pages load from this development server
    // instead of the embedded assets, and its origin is the application's own.
    std::string dev_server;
    std::span<const EmbeddedAsset> assets;
    std::string policy;  // Content-Security-Policy of every page
    // Where the pages' local storage lives; none keeps it in memory only.
    std::optional<std::filesystem::path> storage_dir;
  };
  // A bridge message (JSON text) from the page of the window with this label.
  using MessageHandler = std::function<void(const std::string& label, const std::string& message,
                                            std::unique_ptr<BridgeReply> reply)>;
  // Told when a window has been destroyed (closing one only hides it).
  using DestroyedHandler = std::function<void(const std::string& label)>;

  struct Window;  // one window with its view; opaque outside page_host.cpp

  PageHost(Options options, MessageHandler on_message, DestroyedHandler on_destroyed);
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Creates the window and loads its page. Error: a window with that label exists.
  [[nodiscard]] Status create_window(const platform::WindowConfig& config);

  [[nodiscard]] bool has_window(std::string_view label) const;
  [[nodiscard]] std::vector<std::string> labels() const;
  // Window requests. Error: "window not found: <label>".
  [[nodiscard]] Status show(std::string_view label);
  [[nodiscard]] Status hide(std::string_view label);
  [[nodiscard]] Status focus(std::string_view label);
  [[nodiscard]] Status center(std::string_view label);
  [[nodiscard]] Result<bool> is_visible(std::string_view label);
  [[nodiscard]] Status eval(std::string_view label, std::string_view script);
  // Delivers the event to every page as (event name, payload JSON text) arguments.
  void emit(std::string_view event, std::string_view payload_json);

  // The origin the pages load from ("norva-ui://app", or the development server's).
  [[nodiscard]] std::string origin() const;
  // The page URL of a page path such as "index.html#quickask".
  [[nodiscard]] std::string page_url(std::string_view page) const;
  // Whether a navigation to this URL stays on the application's own origin.
  [[nodiscard]] bool is_own_origin(std::string_view url) const;

  [[nodiscard]] GtkWidget* window_widget(std::string_view label) const;

  // Hands a page's message to the handler; called by the view's signal handler.
  void deliver_message(const std::string& label, const std::string& message,
                       std::unique_ptr<BridgeReply> reply);

 private:
  Window* find(std::string_view label) const;
  // Opaque in the pages' surface colour, or see-through on a composited screen.
  void apply_background(Window& window);
  static void on_window_destroyed(GtkWidget* widget, void* self);
  static void on_composited_changed(GdkScreen* screen, void* self);

  Options options_;
  MessageHandler on_message_;
  DestroyedHandler on_destroyed_;
  WebKitWebContext* context_ = nullptr;
  void* settings_ = nullptr;  // WebKitSettings shared by every view
  GdkScreen* screen_ = nullptr;
  unsigned long composited_handler_ = 0;
  std::unique_ptr<CaretBlinkTimeout> caret_blink_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
};

}  // namespace sentrel::desktop
