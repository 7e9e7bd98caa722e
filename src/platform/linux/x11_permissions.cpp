#include "platform/linux/x11_permissions.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace sentrel::desktop {

namespace {

// XCB rather than Xlib: each request answers its own error, where Xlib would route it to
// the process-wide error handler that GTK relies on.
struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct Screen {
  Connection connection;
  xcb_window_t root = XCB_NONE;
};

std::optional<Screen> open_screen() {
  int screen_number = 0;
  Connection connection(xcb_connect(nullptr, &screen_number));
  if (!connection || xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::nullopt;
  const xcb_window_t root = screens.data->root;
  return Screen{std::move(connection), root};
}

template <class Reply>
struct ReplyFree {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyFree<Reply>>;

}  // namespace

bool X11Permissions::screen_capture_granted() {
  auto screen = open_screen();
  if (!screen) return false;
  xcb_connection_t* c = screen->connection.get();
  xcb_generic_error_t* error = nullptr;
  ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, 2, 2, ~0U), &error));
  std::free(error);
  return image != nullptr && xcb_get_image_data_length(image.get()) > 0;
}

bool X11Permissions::request_screen_capture() {
  // X11 has no consent prompt: asking is the same as checking.
  return screen_capture_granted();
}

bool X11Permissions::accessibility_trusted() {
  auto screen = open_screen();
  if (!screen) return false;
  xcb_connection_t* c = screen->connection.get();
  constexpr const char kName[] = "_NET_ACTIVE_WINDOW";
  ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(kName) - 1, kName), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
  return property != nullptr && property->type == XCB_ATOM_WINDOW && property->format == 32 &&
         xcb_get_property_value_length(property.get()) == 4;
}

bool X11Permissions::secure_input_enabled() {
  auto screen = open_screen();
  if (!screen) return false;
  xcb_connection_t* c = screen->connection.get();
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, 0, probe, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  ReplyPtr<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, probe, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  const bool held_elsewhere = grab != nullptr && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  if (grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS) {
    // Not expected for an unmapped window; release at once should a server grant it.
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  }
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  return held_elsewhere;
}

}  // namespace sentrel::desktop
