#include "engine/screen_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <set>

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
  // The capture files, in the user's private folder under $XDG_RUNTIME_DIR.
  fs::path frame() const { return home_.capture_dir() / "norva_sentrel_frame.png"; }
  fs::path small_frame() const { return home_.capture_dir() / "norva_sentrel_frame_small.png"; }
  fs::path probe() const { return home_.capture_dir() / "norva_sentrel_probe.png"; }
  bool frames_left() const { return fs::exists(frame()) || fs::exists(small_frame()); }

  testing::TempHome home_;
  testing::FakeTools tools_;
  platform::PosixProcessRunner runner_;
};

TEST_F(ScreenCaptureTest, CapturesTheWholeScreenWithTheExactArguments) {
  tools_.add("screencapture", writes("\\211PNG"));
  const auto captured = capture_screen(runner_);
  ASSERT_TRUE(captured) << captured.error();
  EXPECT_EQ(*captured, "\x89PNG");
  EXPECT_EQ(tools_.calls("screencapture"),
            (std::vector<std::vector<std::string>>{{"-x", "-C", "-t", "png", frame().string()}}));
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
  EXPECT_EQ(tools_.calls("sips"),
            (std::vector<std::vector<std::string>>{
                {"-Z", "1024", frame().string(), "--out", small_frame().string()}}));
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
      {writes("x"), "/bin/rm -f '" + frame().string() + "'; exit 1", true,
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
    EXPECT_EQ(fs::exists(probe()), c.file_left) << c.body;
    fs::remove(probe());
  }
  EXPECT_EQ(tools_.calls("screencapture").front(),
            (std::vector<std::string>{"-x", "-R", "0,0,2,2", "-t", "png", probe().string()}));
  testing::ScopedEnv only_fakes("PATH", tools_.dir().string());
  tools_.remove("screencapture");
  EXPECT_FALSE(capture_available(runner_));
}

// The capture files live in a folder of the user's own: $XDG_RUNTIME_DIR/io.norva.sentrel,
// or, without a usable runtime folder, one named after the user in the temp folder.
TEST_F(ScreenCaptureTest, CapturesGoToAPrivatePerUserFolder) {
  const fs::path temp = home_.path() / "tmp";
  fs::create_directory(temp);
  testing::ScopedEnv tmpdir("TMPDIR", temp.string());
  const fs::path fallback = temp / ("io.norva.sentrel-" + std::to_string(::geteuid()));
  const struct {
    std::optional<std::string> runtime_dir;
    fs::path folder;
  } cases[] = {
      {(home_.path() / "runtime").string(), home_.capture_dir()},
      {std::nullopt, fallback},
      {"", fallback},
      {"runtime", fallback},  // relative, so invalid
  };
  tools_.add("screencapture", writes("\\211PNG"));
  for (const auto& c : cases) {
    const std::string label = c.runtime_dir.value_or("(unset)");
    testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir);
    const auto captured = capture_screen(runner_);
    ASSERT_TRUE(captured) << label << ": " << captured.error();
    EXPECT_EQ(tools_.calls("screencapture").back().back(),
              (c.folder / "norva_sentrel_frame.png").string())
        << label;
    struct stat info {};
    ASSERT_EQ(::lstat(c.folder.c_str(), &info), 0) << label;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << label;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << label;
    EXPECT_EQ(info.st_uid, ::geteuid()) << label;
  }
}

// A folder in the capture folder's place that is not the user's own private folder is
// never used, not even to remove a file: whoever made it could read or swap the frames.
TEST_F(ScreenCaptureTest, AFolderThatIsNotPrivateFailsEveryCapture) {
  const fs::path folder = home_.capture_dir();
  const fs::path elsewhere = home_.path() / "elsewhere";
  const auto make_folder = [&](fs::perms mode) {
    fs::create_directory(folder);
    fs::permissions(folder, mode);
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"a link to an open folder",
       [&] {
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::all);
         fs::create_directory_symlink(elsewhere, folder);
       }},
      {"open to everyone", [&] { make_folder(fs::perms::all); }},
      {"readable by the group",
       [&] { make_folder(fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec); }},
      {"a plain file", [&] { testing::write_file(folder, "x"); }},
      {"owned by another user",
       [&] {
         make_folder(fs::perms::owner_all);
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       }},
  };
  tools_.add("screencapture", writes("\\211PNG"));
  for (const auto& c : cases) {
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    // Only root can give a folder away.
    if (std::string_view(c.name) == "owned by another user" && ::geteuid() != 0) continue;
    c.arrange();
    testing::write_file(elsewhere / "norva_sentrel_frame.png", "someone else's");

    EXPECT_FALSE(capture_available(runner_)) << c.name;
    const auto captured = capture_screen(runner_);
    ASSERT_FALSE(captured) << c.name;
    EXPECT_TRUE(captured.error().starts_with("screencapture failed: ")) << captured.error();
    const auto url = capture_screen_base64_dataurl(runner_, true);
    ASSERT_FALSE(url) << c.name;
    EXPECT_EQ(url.error(), captured.error()) << c.name;

    EXPECT_TRUE(tools_.calls("screencapture").empty()) << c.name;
    EXPECT_EQ(testing::read_file(elsewhere / "norva_sentrel_frame.png"), "someone else's")
        << c.name;
  }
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
