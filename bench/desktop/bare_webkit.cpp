// The reference the desktop benchmark holds the application against: the least a
// WebKitGTK program with the application's window layout costs. Three related views
// (one web process), one shown in a 1400 x 900 window titled "Bare WebKitGTK", two in
// hidden windows, each showing a small static page with a heading, a line of text and
// two buttons. Default WebKit settings; an ephemeral context, so nothing is written.
//
//   bare_webkit
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Bare</title>
<style>
  body { margin: 0; font: 14px/1.55 sans-serif; color: #0d1220; background: #f6f8fc; }
  main { max-width: 420px; margin: 180px auto; padding: 32px; border-radius: 20px;
         background: #ffffff; border: 1px solid #0d122017; text-align: center; }
  h1 { font-size: 28px; margin: 0 0 8px; }
  button { display: block; width: 100%; margin-top: 10px; padding: 10px 17px;
           border-radius: 10px; border: 1px solid #0d122024; font: inherit; }
  .primary { background: #0d1220; color: #ffffff; }
</style></head>
<body><main>
  <h1>Bare WebKitGTK</h1>
  <p>A static page in the first of three related views, for comparison.</p>
  <button class="primary">First button</button>
  <button>Second button</button>
</main></body></html>)";

struct WindowSpec {
  const char* title;
  int width;
  int height;
  bool shown;
};

WebKitWebView* open_view(WebKitWebContext* context, WebKitWebView* related,
                         const WindowSpec& spec) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), spec.title);
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, "bare://page/");
  if (spec.shown) gtk_widget_show(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitWebView* first = open_view(context, nullptr, {"Bare WebKitGTK", 1400, 900, true});
  open_view(context, first, {"Bare overlay", 600, 60, false});
  open_view(context, first, {"Bare quick ask", 680, 420, false});
  gtk_main();
  g_object_unref(context);
  return 0;
}
