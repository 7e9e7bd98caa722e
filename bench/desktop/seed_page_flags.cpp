// Leaves the application's pages in the state of a returning user who went on in trial
// mode and finished onboarding, so that the desktop benchmark's next start opens on the
// dashboard. It loads a page of the application's own origin ("norva-ui://app") with
// the application's storage folder and sets the pages' two local-storage flags
// ("norva-sentrel-trial-continued" and "norva-sentrel-onboarded") to "1", as the welcome
// screen and the onboarding do when the user completes them.
//
//   seed_page_flags STORAGE_DIR     (the application's $XDG_DATA_HOME/io.norva.sentrel/webkit)
//
// Exit status 0 once both flags are stored, 1 otherwise. Run it while the application
// is not running.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPage = R"(<!doctype html><html><body><script>
localStorage.setItem('norva-sentrel-trial-continued', '1');
localStorage.setItem('norva-sentrel-onboarded', '1');
document.title = localStorage.getItem('norva-sentrel-onboarded') === '1' ? 'seeded' : 'failed';
</script></body></html>)";

int status = 1;

void serve_page(WebKitURISchemeRequest* request, gpointer /*data*/) {
  GInputStream* body = g_memory_input_stream_new_from_data(kPage, -1, nullptr);
  webkit_uri_scheme_request_finish(request, body, -1, "text/html");
  g_object_unref(body);
}

void on_title(WebKitWebView* view, GParamSpec* /*spec*/, gpointer /*data*/) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || title[0] == '\0') return;
  status = std::strcmp(title, "seeded") == 0 ? 0 : 1;
  // Give the network process a moment to write the storage before ending.
  g_timeout_add(
      1500,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seed_page_flags STORAGE_DIR\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  const char* base = argv[1];
  gchar* cache = g_build_filename(base, "cache", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", base, "base-cache-directory", cache, nullptr);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, "norva-ui", serve_page, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "norva-ui");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "norva-ui");
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_ref_sink(view);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
  webkit_web_view_load_uri(view, "norva-ui://app/index.html");
  g_timeout_add_seconds(
      30,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  g_object_unref(view);
  g_object_unref(context);
  g_object_unref(data);
  if (status != 0) std::fprintf(stderr, "seed_page_flags: the flags were not stored\n");
  return status;
}
