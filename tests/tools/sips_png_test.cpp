// The compiled sips on PNG files, which it decodes, averages down and encodes itself:
// sizes, colours, copies of pictures already small enough, and broken inputs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/temp_home.h"
#include "png_file.h"
#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

using screen_image::Pixels;

Pixels solid(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> colour) {
  Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.channels = static_cast<int>(colour.size());
  pixels.bytes.reserve(std::size_t{width} * height * colour.size());
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    pixels.bytes.insert(pixels.bytes.end(), colour.begin(), colour.end());
  }
  return pixels;
}

void save(const std::filesystem::path& path, const Pixels& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const auto written = screen_image::write_png(file, pixels);
  std::fclose(file);
  ASSERT_TRUE(written) << written.error();
}

Pixels load(const std::filesystem::path& path) {
  auto pixels = screen_image::read_png(path.string());
  EXPECT_TRUE(pixels) << path << ": " << pixels.error();
  return pixels ? *pixels : Pixels{};
}

std::vector<int> pixel_at(const Pixels& pixels, std::uint32_t x, std::uint32_t y) {
  const auto channels = static_cast<std::size_t>(pixels.channels);
  const auto* first = pixels.bytes.data() + (std::size_t{y} * pixels.width + x) * channels;
  return std::vector<int>(first, first + channels);
}

// Only the named files: no temporary file left beside them.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SipsOnPng : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& name) const { return home_.path() / "f" / name; }
  void SetUp() override { std::filesystem::create_directories(home_.path() / "f"); }

  TempHome home_;
};

TEST_F(SipsOnPng, LongerSideFitsTheLimitWithTheAspectKept) {
  struct Case {
    std::uint32_t width, height;
    std::string limit;
    std::uint32_t expected_width, expected_height;
  };
  const std::vector<Case> cases = {
      {1920, 1080, "1024", 1024, 576}, {1000, 3000, "1024", 341, 1024},
      {4000, 3, "1000", 1000, 1},  // never below one pixel
      {1024, 700, "1024", 1024, 700},  {2, 2, "1024", 2, 2},
  };
  for (const auto& c : cases) {
    const auto in = file("in.png");
    const auto out = file("out.png");
    save(in, solid(c.width, c.height, {10, 20, 30}));
    const auto run = run_stand_in("sips", {"-Z", c.limit, in.string(), "--out", out.string()});
    ASSERT_EQ(run.exit_code, 0) << c.width << "x" << c.height << ": " << run.err;
    EXPECT_EQ(run.out, in.string() + "\n  " + out.string() + "\n");
    const auto scaled = load(out);
    EXPECT_EQ(scaled.width, c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(scaled.height, c.expected_height) << c.width << "x" << c.height;
    EXPECT_EQ(pixel_at(scaled, scaled.width - 1, scaled.height - 1),
              (std::vector<int>{10, 20, 30}));
  }
}

// Each output pixel is the mean of the area it covers: a fine checkerboard of two
// colours turns into their mean, never into one of them as sampling would give. An
// output pixel covers about 2.93 x 2.93 squares, whose share of either colour may differ
// by up to 0.34 x 0.34 of it: single pixels lie within 12 of the mean, and a block of
// them averages out.
TEST_F(SipsOnPng, ColoursAreAveragedOverTheCoveredArea) {
  constexpr std::uint32_t kBlueFrom = 1502;  // output column 512 covers 1500 to 1502.93
  Pixels picture = solid(3000, 1000, {0, 0, 255});
  for (std::uint32_t y = 0; y < 1000; ++y) {
    for (std::uint32_t x = 0; x < kBlueFrom; ++x) {
      std::uint8_t* pixel = picture.bytes.data() + (std::size_t{y} * 3000 + x) * 3;
      const bool odd = ((x + y) % 2) != 0;
      pixel[0] = odd ? 200 : 0;
      pixel[1] = 100;
      pixel[2] = odd ? 0 : 200;
    }
  }
  const auto in = file("frame.png");
  save(in, picture);
  const auto out = file("small.png");
  const auto run = run_stand_in("sips", {"-Z", "1024", in.string(), "--out", out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto scaled = load(out);
  ASSERT_EQ(scaled.width, 1024u);
  ASSERT_EQ(scaled.height, 341u);
  std::vector<double> block_sum(3, 0.0);
  for (std::uint32_t y = 0; y < 341; y += 10) {
    for (std::uint32_t x = 0; x < 512; x += 7) {
      const auto pixel = pixel_at(scaled, x, y);
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel[c], 100, 12) << x << "," << y;
        block_sum[c] += pixel[c];
      }
    }
  }
  for (const double sum : block_sum) EXPECT_NEAR(sum / (35 * 74), 100, 1.5);
  EXPECT_EQ(pixel_at(scaled, 1023, 340), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel_at(scaled, 513, 0), (std::vector<int>{0, 0, 255}));
  // The column across the border holds both sides, by their shares.
  const auto border = pixel_at(scaled, 512, 100);
  EXPECT_NEAR(border[1], 100 * 2 / 2.93, 8);
  EXPECT_NEAR(border[2], 100 * 2 / 2.93 + 255 * 0.93 / 2.93, 8);
}

// A picture already within the limit keeps its size and pixels, transparency included;
// without --out it replaces itself, and a folder as OUT receives it under its own name.
TEST_F(SipsOnPng, SmallPicturesAreKeptAndFoldersReceiveTheFile) {
  Pixels icon = solid(64, 32, {255, 0, 0, 128});
  icon.bytes[3] = 0;
  const auto in = file("icon.png");
  save(in, icon);
  const auto folder = home_.path() / "out";
  std::filesystem::create_directories(folder);
  const auto into_folder =
      run_stand_in("sips", {"-Z", "100", in.string(), "--out", folder.string()});
  ASSERT_EQ(into_folder.exit_code, 0) << into_folder.err;
  EXPECT_EQ(into_folder.out, in.string() + "\n  " + folder.string() + "/icon.png\n");
  const auto copied = load(folder / "icon.png");
  EXPECT_EQ(copied.channels, 4);
  EXPECT_EQ(copied.bytes, icon.bytes);

  const auto in_place = run_stand_in("sips", {"-Z", "16", in.string()});
  ASSERT_EQ(in_place.exit_code, 0) << in_place.err;
  const auto shrunk = load(in);
  EXPECT_EQ(shrunk.width, 16u);
  EXPECT_EQ(shrunk.height, 8u);
  EXPECT_EQ(names_in(file("")), (std::vector<std::string>{"icon.png"}));
}

// A picture that cannot be decoded, whole, cannot be read; neither the output nor a
// temporary file is left.
TEST_F(SipsOnPng, BrokenInputsFailWithoutLeavingFiles) {
  const auto whole = file("whole.png");
  save(whole, solid(1920, 1080, {1, 2, 3}));
  const std::string bytes = read_file(whole);
  std::filesystem::remove(whole);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated.png", bytes.substr(0, bytes.size() / 2)},
      {"broken_header.png", bytes.substr(0, 20)},
      {"empty.png", ""},  // not a PNG: ImageMagick's identify judges it
  };
  const auto out = file("out.png");
  for (const auto& [name, content] : cases) {
    const auto in = file(name);
    write_file(in, content);
    const auto run = run_stand_in("sips", {"-Z", "1024", in.string(), "--out", out.string()});
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, "Error: cannot read image: " + in.string() + "\n") << name;
    EXPECT_EQ(names_in(file("")), (std::vector<std::string>{name})) << name;
    std::filesystem::remove(in);
  }
  const auto missing = run_stand_in("sips", {"-Z", "1024", file("none.png").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: file not found: " + file("none.png").string() + "\n");
}

}  // namespace
}  // namespace sentrel::testing
