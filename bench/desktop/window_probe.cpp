// What the desktop benchmark sees of a window, read from the X server itself:
//
//   window_probe find NAME TIMEOUT_MS
//       waits for a viewable top-level window titled NAME; prints "<id> <epoch ms>"
//   window_probe paint WINDOW START_EPOCH_MS QUIET_MS LIMIT_MS
//       watches the window's pixels until they have not changed for QUIET_MS (or LIMIT_MS
//       passed) and prints "<drawn> <complete> <settled> <distinct frames>", each a time in
//       ms since START: drawn is the first frame that is not one flat colour (something
//       painted); complete is the first frame that already looks like the settled one
//       (text and controls in place, not just the background); settled is the last change
//   window_probe settle WINDOW QUIET_MS TIMEOUT_MS [changed]
//       waits until the pixels have not changed for QUIET_MS ("changed": first waits for
//       them to change at all); prints "settled" or "busy" (exit 0 or 3)
//   window_probe shot WINDOW FILE.ppm
//       writes what the window shows as a binary PPM
//
// Grey frames at full size are compared; a polled frame costs the X server one GetImage.
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::system_clock;

std::int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

void pause_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // one byte per pixel
  std::vector<std::uint8_t> rgb;   // kept only for shots
};

class Display {
 public:
  Display() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      std::fprintf(stderr, "window_probe: no display\n");
      std::exit(1);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // A viewable window titled `name` among the root's children and grandchildren (a
  // reparenting window manager puts the client one level down).
  std::optional<xcb_window_t> find(const std::string& name) { return find_below(root_, name, 2); }

  std::optional<Frame> capture(xcb_window_t window, bool keep_rgb) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return std::nullopt;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0U),
                            nullptr));
    if (!image) return std::nullopt;
    const int pixels = geometry->width * geometry->height;
    const int length = xcb_get_image_data_length(image.get());
    if (length < pixels * 4) return std::nullopt;  // 24- and 32-bit visuals only
    const std::uint8_t* data = xcb_get_image_data(image.get());
    Frame frame;
    frame.width = geometry->width;
    frame.height = geometry->height;
    frame.grey.resize(static_cast<std::size_t>(pixels));
    if (keep_rgb) frame.rgb.resize(static_cast<std::size_t>(pixels) * 3);
    for (int i = 0; i < pixels; ++i) {
      const std::uint8_t b = data[i * 4];
      const std::uint8_t g = data[i * 4 + 1];
      const std::uint8_t r = data[i * 4 + 2];
      frame.grey[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
      if (keep_rgb) {
        frame.rgb[static_cast<std::size_t>(i) * 3] = r;
        frame.rgb[static_cast<std::size_t>(i) * 3 + 1] = g;
        frame.rgb[static_cast<std::size_t>(i) * 3 + 2] = b;
      }
    }
    return frame;
  }

 private:
  std::optional<xcb_window_t> find_below(xcb_window_t parent, const std::string& name, int depth) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = count - 1; i >= 0; --i) {  // topmost first
      if (viewable(children[i]) && title(children[i]) == name) return children[i];
      if (depth > 1) {
        if (auto found = find_below(children[i], name, depth - 1)) return found;
      }
    }
    return std::nullopt;
  }

  bool viewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  std::string title(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!property) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

// Pixels whose grey level differs by more than this count as different: text, borders and
// controls against the page, not the last steps of a fade.
constexpr int kLevelDifference = 40;

std::size_t differing_pixels(const Frame& a, const Frame& b) {
  if (a.grey.size() != b.grey.size()) return a.grey.size() + b.grey.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.grey.size(); ++i) {
    if (std::abs(int(a.grey[i]) - int(b.grey[i])) > kLevelDifference) ++count;
  }
  return count;
}

constexpr std::size_t kMaxFrames = 120;

bool same(const Frame& a, const Frame& b) {
  return a.grey == b.grey;
}

// More than one colour worth speaking of: the standard deviation of the grey levels.
bool painted(const Frame& frame) {
  if (frame.grey.empty()) return false;
  double sum = 0;
  double squares = 0;
  for (const auto level : frame.grey) {
    sum += level;
    squares += double(level) * level;
  }
  const double n = double(frame.grey.size());
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, squares / n - mean * mean)) > 2.5;
}

xcb_window_t window_argument(const char* text) {
  return static_cast<xcb_window_t>(std::strtoul(text, nullptr, 0));
}

int find(const std::string& name, int timeout_ms) {
  Display display;
  const std::int64_t deadline = epoch_ms() + timeout_ms;
  while (true) {
    if (auto window = display.find(name)) {
      std::printf("%u %lld\n", *window, static_cast<long long>(epoch_ms()));
      return 0;
    }
    if (epoch_ms() > deadline) return 3;
    pause_ms(5);
  }
}

int paint(xcb_window_t window, std::int64_t start, int quiet_ms, int limit_ms) {
  Display display;
  struct Seen {
    std::int64_t at;
    Frame frame;
  };
  std::vector<Seen> distinct;
  const std::int64_t deadline = epoch_ms() + limit_ms;
  while (epoch_ms() < deadline) {
    const std::int64_t at = epoch_ms();
    auto frame = display.capture(window, false);
    if (frame && (distinct.empty() || !same(distinct.back().frame, *frame))) {
      // An endless animation would fill memory: past the cap the newest frame replaces
      // the one before it (the early frames are the ones that matter).
      if (distinct.size() >= kMaxFrames) distinct.pop_back();
      distinct.push_back({at, std::move(*frame)});
    }
    if (!distinct.empty() && painted(distinct.back().frame) &&
        at - distinct.back().at >= quiet_ms) {
      break;
    }
    pause_ms(15);
  }
  if (distinct.empty()) return 4;
  const Frame& last = distinct.back().frame;
  // Complete: at most 0.05 % of the pixels still differ clearly from the settled frame.
  const std::size_t allowed = last.grey.size() / 2000;
  std::int64_t drawn = -1;
  std::int64_t complete = -1;
  for (const auto& seen : distinct) {
    if (drawn < 0 && painted(seen.frame)) drawn = seen.at - start;
    if (complete < 0 && differing_pixels(seen.frame, last) <= allowed) complete = seen.at - start;
  }
  std::printf("%lld %lld %lld %zu\n", static_cast<long long>(drawn),
              static_cast<long long>(complete), static_cast<long long>(distinct.back().at - start),
              distinct.size());
  return 0;
}

int settle(xcb_window_t window, int quiet_ms, int timeout_ms, bool wait_for_change) {
  Display display;
  const std::int64_t deadline = epoch_ms() + timeout_ms;
  auto previous = display.capture(window, false);
  std::int64_t changed_at = epoch_ms();
  bool changed = !wait_for_change;
  while (epoch_ms() < deadline) {
    pause_ms(20);
    auto frame = display.capture(window, false);
    const bool differs = frame.has_value() != previous.has_value() ||
                         (frame && previous && !same(*frame, *previous));
    if (differs) {
      changed = true;
      changed_at = epoch_ms();
      previous = std::move(frame);
    } else if (changed && epoch_ms() - changed_at >= quiet_ms) {
      std::printf("settled\n");
      return 0;
    }
  }
  std::printf("busy\n");
  return 3;
}

int shot(xcb_window_t window, const char* path) {
  Display display;
  const auto frame = display.capture(window, true);
  if (!frame) return 4;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << frame->width << ' ' << frame->height << "\n255\n";
  out.write(reinterpret_cast<const char*>(frame->rgb.data()),
            static_cast<std::streamsize>(frame->rgb.size()));
  return out ? 0 : 4;
}

int usage() {
  std::fprintf(stderr,
               "usage: window_probe find NAME TIMEOUT_MS | paint WINDOW START_MS QUIET_MS "
               "LIMIT_MS | settle WINDOW QUIET_MS TIMEOUT_MS [changed] | shot WINDOW FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string verb = argv[1];
  if (verb == "find" && argc == 4) return find(argv[2], std::atoi(argv[3]));
  if (verb == "paint" && argc == 6) {
    return paint(window_argument(argv[2]), std::atoll(argv[3]), std::atoi(argv[4]),
                 std::atoi(argv[5]));
  }
  if (verb == "settle" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "changed"))) {
    return settle(window_argument(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argc == 6);
  }
  if (verb == "shot" && argc == 4) return shot(window_argument(argv[2]), argv[3]);
  return usage();
}
