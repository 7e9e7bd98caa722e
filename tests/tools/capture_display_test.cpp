// The compiled screencapture against a real X server: the test paints known colours on
// the root window of a private virtual display (run_on_display.sh) and checks that the
// PNG holds them where they are on the screen.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/temp_home.h"
#include "png_file.h"
#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

using Colour = std::vector<int>;  // red, green, blue

struct Patch {
  std::int16_t x, y;
  Colour colour;
};

// Four neighbouring 40x30 patches; the colours differ in every channel, so swapped
// channels or shifted rows and columns show.
const std::vector<Patch> kPatches = {
    {100, 200, {0x12, 0x34, 0x56}},
    {140, 200, {0xff, 0x00, 0x80}},
    {100, 230, {0x00, 0xff, 0x01}},
    {140, 230, {0xfe, 0xdc, 0xba}},
};
constexpr std::uint16_t kPatchWidth = 40;
constexpr std::uint16_t kPatchHeight = 30;

class Screen {
 public:
  Screen() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) == 0) {
      screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
  }
  ~Screen() { xcb_disconnect(connection_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  [[nodiscard]] bool connected() const { return screen_ != nullptr; }
  [[nodiscard]] std::uint32_t width() const { return screen_->width_in_pixels; }
  [[nodiscard]] std::uint32_t height() const { return screen_->height_in_pixels; }

  // Paints the patches straight onto the root window; the round trip of the colour
  // allocations and the final one make sure the server has drawn them.
  void paint(const std::vector<Patch>& patches) {
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, screen_->root, 0, nullptr);
    for (const auto& patch : patches) {
      auto* colour =
          xcb_alloc_color_reply(connection_,
                                xcb_alloc_color(connection_, screen_->default_colormap,
                                                static_cast<std::uint16_t>(patch.colour[0] * 257),
                                                static_cast<std::uint16_t>(patch.colour[1] * 257),
                                                static_cast<std::uint16_t>(patch.colour[2] * 257)),
                                nullptr);
      ASSERT_NE(colour, nullptr);
      const std::uint32_t foreground = colour->pixel;
      std::free(colour);
      xcb_change_gc(connection_, gc, XCB_GC_FOREGROUND, &foreground);
      const xcb_rectangle_t area{patch.x, patch.y, kPatchWidth, kPatchHeight};
      xcb_poly_fill_rectangle(connection_, screen_->root, gc, 1, &area);
    }
    xcb_free_gc(connection_, gc);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_connection_t* connection_;
  const xcb_screen_t* screen_ = nullptr;
};

Colour pixel_at(const screen_image::Pixels& pixels, std::uint32_t x, std::uint32_t y) {
  const auto* first = pixels.bytes.data() + (std::size_t{y} * pixels.width + x) * 3;
  return {first[0], first[1], first[2]};
}

class ScreencaptureOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.connected()) << "no DISPLAY";
    screen_.paint(kPatches);
  }

  // Runs screencapture; on success, the picture it wrote.
  screen_image::Pixels capture(const std::vector<std::string>& args) {
    const auto run = run_stand_in("screencapture", args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    auto pixels = screen_image::read_png(args.back());
    EXPECT_TRUE(pixels) << pixels.error();
    return pixels ? *pixels : screen_image::Pixels{};
  }

  [[nodiscard]] std::size_t files_in_folder() const {
    const auto entries = std::filesystem::directory_iterator(home_.path() / "frames");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
  }

  std::string frame(const std::string& name) const {
    std::filesystem::create_directories(home_.path() / "frames");
    return (home_.path() / "frames" / name).string();
  }

  TempHome home_;
  Screen screen_;
};

TEST_F(ScreencaptureOnDisplay, FullScreenAndProbeAsTheApplicationAsksForThem) {
  const auto full = capture({"-x", "-C", "-t", "png", frame("frame.png")});
  ASSERT_EQ(full.width, screen_.width());
  ASSERT_EQ(full.height, screen_.height());
  for (const auto& patch : kPatches) {
    EXPECT_EQ(pixel_at(full, patch.x, patch.y), patch.colour);
    EXPECT_EQ(pixel_at(full, patch.x + kPatchWidth - 1, patch.y + kPatchHeight - 1), patch.colour);
  }
  const auto probe = capture({"-x", "-R", "0,0,2,2", "-t", "png", frame("probe.png")});
  EXPECT_EQ(probe.width, 2u);
  EXPECT_EQ(probe.height, 2u);
  // The two pictures, no temporary file beside them.
  EXPECT_EQ(files_in_folder(), 2u);
}

TEST_F(ScreencaptureOnDisplay, RegionHoldsWhatIsThereOnTheScreen) {
  // From 10 pixels above and left of the first patch to 10 beyond the last.
  const auto region = capture({"-x", "-R", "90,190,100,80", "-t", "png", frame("region.png")});
  ASSERT_EQ(region.width, 100u);
  ASSERT_EQ(region.height, 80u);
  for (const auto& patch : kPatches) {
    const auto x = static_cast<std::uint32_t>(patch.x - 90);
    const auto y = static_cast<std::uint32_t>(patch.y - 190);
    EXPECT_EQ(pixel_at(region, x, y), patch.colour) << x << "," << y;
    EXPECT_EQ(pixel_at(region, x + kPatchWidth - 1, y + kPatchHeight - 1), patch.colour);
  }
  EXPECT_NE(pixel_at(region, 9, 9), kPatches[0].colour);
  EXPECT_NE(pixel_at(region, 90, 70), kPatches[3].colour);

  // The region written without a space after -R, as macOS accepts it too.
  const auto joined = capture({"-x", "-R140,230,2,2", "-t", "png", frame("joined.png")});
  ASSERT_EQ(joined.width, 2u);
  EXPECT_EQ(pixel_at(joined, 1, 1), kPatches[3].colour);
}

// Only the part of a region that lies on the screen is captured; none is a failure.
TEST_F(ScreencaptureOnDisplay, RegionBeyondTheScreenIsCutAtItsEdge) {
  const auto x = std::to_string(screen_.width() - 20);
  const auto y = std::to_string(screen_.height() - 10);
  const auto edge = capture({"-x", "-R", x + "," + y + ",100,100", "-t", "png", frame("edge.png")});
  EXPECT_EQ(edge.width, 20u);
  EXPECT_EQ(edge.height, 10u);

  const auto outside = frame("outside.png");
  const auto run =
      run_stand_in("screencapture", {"-x", "-R", "5000,5000,2,2", "-t", "png", outside});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.starts_with("could not create image from display\n")) << run.err;
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST(ScreencaptureWithoutDisplay, FailsWithTheCauseAndLeavesTheFileAlone) {
  TempHome home;
  const auto frame = home.path() / "frame.png";
  write_file(frame, "previous frame");
  for (const std::optional<std::string>& display :
       {std::optional<std::string>(":65000"), std::optional<std::string>()}) {
    ScopedEnv environment("DISPLAY", display);
    const auto run = run_stand_in("screencapture", {"-x", "-C", "-t", "png", frame.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("could not create image from display\n")) << run.err;
    EXPECT_GT(run.err.size(), std::string("could not create image from display\n").size());
    EXPECT_EQ(read_file(frame), "previous frame");
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path())) {
    files += entry.path().filename().string().starts_with(".screencapture") ? 1 : 0;
  }
  EXPECT_EQ(files, 0u);
}

}  // namespace
}  // namespace sentrel::testing
