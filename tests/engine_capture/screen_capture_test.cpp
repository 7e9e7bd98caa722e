#include "engine/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "fakes/capture_files_lock.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "platform/posix/posix_process_runner.h"

namespace sentrel::screen_capture {
namespace {

namespace fs = std::filesystem;

// Writes its first argument's bytes (printf format) to the file named by the last argument.
std::string writes(const std::string& printf_bytes) {
  return "for a; do last=$a; done; printf '" + printf_bytes + "' > \"$last\"";
}

class ScreenCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { remove_capture_files(); }
  void TearDown() override { remove_capture_files(); }
  static void remove_capture_files() {
    for (const char* path : {kFramePath, kSmallFramePath, kProbePath}) fs::remove(path);
  }
  static bool frames_left() { return fs::exists(kFramePath) || fs::exists(kSmallFramePath); }

  testing::CaptureFilesLock capture_lock_;  // first: held while the others live
  testing::FakeTools tools_;
  platform::PosixProcessRunner runner_;
};

TEST_F(ScreenCaptureTest, CapturesTheWholeScreenWithTheExactArguments) {
  tools_.add("screencapture", writes("\\211PNG"));
  const auto frame = capture_screen(runner_);
  ASSERT_TRUE(frame) << frame.error();
  EXPECT_EQ(*frame, "\x89PNG");
  EXPECT_EQ(tools_.calls("screencapture"),
            (std::vector<std::vector<std::string>>{
                {"-x", "-C", "-t", "png", "/tmp/norva_sentrel_frame.png"}}));
}

TEST_F(ScreenCaptureTest, CaptureFailuresCarryTheirCause) {
  tools_.add("screencapture", "printf 'could not create image\\n' >&2; exit 1");
  EXPECT_EQ(capture_screen(runner_).error(),
            "screencapture returned non-zero: could not create image\n");

  tools_.add("screencapture", "exit 0");  // claims success, writes nothing
  EXPECT_EQ(capture_screen(runner_).error(),
            "failed to read screenshot: No such file or directory");

  tools_.add("screencapture", writes(""));  // an empty frame is still a frame here
  EXPECT_EQ(capture_screen(runner_).value(), "");

  testing::ScopedEnv only_fakes("PATH", tools_.dir().string());
  tools_.remove("screencapture");
  EXPECT_EQ(capture_screen(runner_).error(), "screencapture failed: No such file or directory");
}

TEST_F(ScreenCaptureTest, DataUrlIsPaddedBase64AndLeavesNoFrameBehind) {
  const struct {
    std::string bytes;
    std::string url;
  } cases[] = {
      {"a", "data:image/png;base64,YQ=="},
      {"ab", "data:image/png;base64,YWI="},
      {"abc", "data:image/png;base64,YWJj"},
      {"\\377\\376\\375\\374", "data:image/png;base64,//79/A=="},
  };
  for (const auto& c : cases) {
    tools_.add("screencapture", writes(c.bytes));
    EXPECT_EQ(capture_screen_base64_dataurl(runner_, false).value(), c.url);
    EXPECT_FALSE(frames_left());
  }
  EXPECT_TRUE(tools_.calls("sips").empty());
}

TEST_F(ScreenCaptureTest, DownscalesWithSipsAndFallsBackToTheFullFrame) {
  tools_.add("screencapture", writes("full"));
  tools_.add("sips", writes("small"));
  EXPECT_EQ(capture_screen_base64_dataurl(runner_, true).value(), "data:image/png;base64,c21hbGw=");
  EXPECT_EQ(
      tools_.calls("sips"),
      (std::vector<std::vector<std::string>>{{"-Z", "1024", "/tmp/norva_sentrel_frame.png", "--out",
                                              "/tmp/norva_sentrel_frame_small.png"}}));
  EXPECT_FALSE(frames_left());

  // A failing sips sends the full frame instead.
  tools_.add("sips", writes("partial") + "; exit 13");
  EXPECT_EQ(capture_screen_base64_dataurl(runner_, true).value(), "data:image/png;base64,ZnVsbA==");
  EXPECT_FALSE(frames_left());
}

TEST_F(ScreenCaptureTest, DataUrlFailuresStillRemoveTheFrames) {
  const struct {
    std::string screencapture;
    std::optional<std::string> sips;  // none: sips cannot start
    bool downscale;
    std::string error;
  } cases[] = {
      {writes(""), "exit 0", false, "captured frame is empty"},
      {writes(""), "exit 1", true, "captured frame is empty"},
      {writes("x") + "; printf 'denied' >&2; exit 2", "exit 0", true,
       "screencapture returned non-zero: denied"},
      {writes("x"), std::nullopt, true, "sips failed: No such file or directory"},
      {writes("x"), "exit 0", true, "failed to read downscaled frame: No such file or directory"},
      {writes("x"), "/bin/rm -f /tmp/norva_sentrel_frame.png; exit 1", true,
       "failed to read frame: No such file or directory"},
  };
  testing::ScopedEnv only_fakes("PATH", tools_.dir().string());
  for (const auto& c : cases) {
    tools_.add("screencapture", c.screencapture);
    if (c.sips) {
      tools_.add("sips", *c.sips);
    } else {
      tools_.remove("sips");
    }
    const auto result = capture_screen_base64_dataurl(runner_, c.downscale);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_FALSE(frames_left()) << c.error;
  }
}

TEST_F(ScreenCaptureTest, ProbeAnswersTrueOnlyForContentAndDeletesItsFile) {
  const struct {
    std::string body;
    bool available;
    bool file_left;
  } cases[] = {
      {writes("\\211PNG"), true, false},
      {writes(""), false, false},
      {"exit 0", false, false},
      {writes("\\211PNG") + "; exit 1", false, true},  // a failed run leaves the file alone
  };
  for (const auto& c : cases) {
    tools_.add("screencapture", c.body);
    EXPECT_EQ(capture_available(runner_), c.available) << c.body;
    EXPECT_EQ(fs::exists(kProbePath), c.file_left) << c.body;
    fs::remove(kProbePath);
  }
  EXPECT_EQ(tools_.calls("screencapture").front(),
            (std::vector<std::string>{"-x", "-R", "0,0,2,2", "-t", "png",
                                      "/tmp/norva_sentrel_probe.png"}));
  testing::ScopedEnv only_fakes("PATH", tools_.dir().string());
  tools_.remove("screencapture");
  EXPECT_FALSE(capture_available(runner_));
}

TEST_F(ScreenCaptureTest, SimultaneousCapturesNeverShareAFrame) {
  // Each run writes its own process id. A run that starts while another capture's frame
  // is still on disk logs an overlap.
  const fs::path overlaps = tools_.dir() / "overlaps";
  tools_.add("screencapture", "for a; do last=$a; done; [ -e \"$last\" ] && echo x >> '" +
                                  overlaps.string() + "'; printf '%s' $$ > \"$last\"; sleep 0.02");
  std::vector<std::future<std::vector<std::string>>> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.push_back(std::async(std::launch::async, [this] {
      std::vector<std::string> urls;
      for (int i = 0; i < 3; ++i) {
        const auto url = capture_screen_base64_dataurl(runner_, false);
        urls.push_back(url ? *url : "error: " + url.error());
      }
      return urls;
    }));
  }
  std::set<std::string> distinct;
  for (auto& worker : workers) {
    for (const auto& url : worker.get()) {
      EXPECT_FALSE(url.starts_with("error: ")) << url;
      distinct.insert(url);
    }
  }
  EXPECT_EQ(distinct.size(), 12u);  // every check got its own capture
  EXPECT_FALSE(fs::exists(overlaps));
}

}  // namespace
}  // namespace sentrel::screen_capture
