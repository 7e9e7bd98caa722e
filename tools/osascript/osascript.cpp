// Stand-in for macOS osascript. It understands one script only, the frontmost-application
// query
//   osascript -e 'tell application "System Events" to get name of first application
//                 process whose frontmost is true'
// (keywords compared without regard to case or spacing), and prints the name of the
// application that owns the active X11 window (the root window's _NET_ACTIVE_WINDOW): the
// class part of its WM_CLASS (such as "KeePassXC" or "Firefox-esr"), else the command
// name of its process (_NET_WM_PID, /proc/PID/comm). Exit 1 with a message when no
// window is active or no display can be reached; exit 1 with an error for any other
// script, without touching the display.
//
// The protection loop asks this before every check, so it reads the two properties over
// one X connection itself: a shell around xdotool and xprop cost some 60 ms a check.
//
// Environment:
//   SENTREL_STANDIN_ROOT  directory prepended to /proc/PID/comm (default: none, the
//                         machine's own); tests point it at a fixture tree.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kFrontmostQuery =
    "tell application \"system events\" to get name of first application process whose "
    "frontmost is true";

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeDeleter>;

// Lower case, every run of spaces, tabs and line feeds one space, none at either end.
std::string normalized(std::string_view script) {
  std::string out;
  bool pending_space = false;
  for (const char c : script) {
    if (c == ' ' || c == '\t' || c == '\n') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

int fail(const char* reason) {
  std::fprintf(stderr, "osascript: execution error: %s\n", reason);
  return 1;
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

PropertyReply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                       xcb_atom_t type) {
  if (name == XCB_ATOM_NONE) return nullptr;
  PropertyReply reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
  if (!reply || reply->type != type) return nullptr;
  return reply;
}

// The first 32-bit value of a window or cardinal property, 0 when there is none.
std::uint32_t number(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                     xcb_atom_t type) {
  const auto reply = property(connection, window, name, type);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

// WM_CLASS holds "instance\0class\0"; the class names the application.
std::string window_class(xcb_connection_t* connection, xcb_window_t window) {
  const auto reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (!reply || reply->format != 8) return {};
  const std::string_view value(
      static_cast<const char*>(xcb_get_property_value(reply.get())),
      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  const auto end_of_instance = value.find('\0');
  if (end_of_instance == std::string_view::npos) return {};
  const auto rest = value.substr(end_of_instance + 1);
  return std::string(rest.substr(0, rest.find('\0')));
}

std::string process_name(std::uint32_t pid) {
  const char* root = std::getenv("SENTREL_STANDIN_ROOT");
  std::ifstream comm(std::string(root != nullptr ? root : "") + "/proc/" + std::to_string(pid) +
                     "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "-e") {
    std::fputs("usage: osascript -e SCRIPT\n", stderr);
    return 1;
  }
  if (normalized(argv[2]) != kFrontmostQuery) {
    return fail("only the frontmost-application query is supported on this system (-2700)");
  }

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return fail("no frontmost application (the display cannot be reached) (-1728)");
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window =
      number(connection, screen->root, intern(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  std::string name;
  if (window != XCB_NONE) {
    name = window_class(connection, window);
    if (name.empty()) {
      const std::uint32_t pid =
          number(connection, window, intern(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
      if (pid != 0) name = process_name(pid);
    }
  }
  xcb_disconnect(connection);

  if (window == XCB_NONE) {
    return fail("no frontmost application (no active window on the display) (-1728)");
  }
  if (name.empty()) {
    return fail("the active window belongs to no known application (-1728)");
  }
  std::printf("%s\n", name.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
