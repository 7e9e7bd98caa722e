// The stand-ins that reach the desktop (screen, speech, windows, opening links), run
// against fake X11, ImageMagick and espeak-ng programs. The compiled pbpaste reads the
// X selection itself: pbpaste_display_test.cpp runs it against a real display. The
// compiled screencapture and sips handle PNG themselves (capture_display_test.cpp,
// sips_png_test.cpp) and leave the other formats to ImageMagick, as tested here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

using Args = std::vector<std::string>;

// ---- screencapture ------------------------------------------------------------------

// An import that writes a small picture to the file named by its last argument.
constexpr const char* kImportWrites = "for a; do last=$a; done; printf 'PNGDATA' > \"${last#*:}\"";

TEST(Screencapture, OtherFormatsThanPngGoToImport) {
  StandInSystem system;
  const auto frame = system.host("/frame.jpg");
  system.tools().add("import", kImportWrites);

  const auto full = run_stand_in("screencapture", {"-x", "-C", "-t", "jpg", frame.string()});
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_EQ(read_file(frame), "PNGDATA");
  auto calls = system.tools().calls("import");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Args(calls[0].begin(), calls[0].end() - 1), (Args{"-silent", "-window", "root"}));
  EXPECT_TRUE(calls[0].back().starts_with("jpeg:" + frame.parent_path().string() + "/"));

  const auto probe = system.host("/probe.tiff");
  const auto region =
      run_stand_in("screencapture", {"-x", "-R", "0,0,2,2", "-t", "tiff", probe.string()});
  ASSERT_EQ(region.exit_code, 0) << region.err;
  EXPECT_EQ(read_file(probe), "PNGDATA");
  calls = system.tools().calls("import");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(Args(calls[1].begin(), calls[1].end() - 1),
            (Args{"-silent", "-window", "root", "-crop", "2x2+0+0", "+repage"}));
  // Only the finished picture remains: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frame.parent_path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(Screencapture, ImportFailingLeavesTheFileUntouched) {
  StandInSystem system;
  const auto frame = system.host("/frame.gif");
  write_file(frame, "previous frame");
  system.tools().add("import",
                     "echo \"import-im6.q16: unable to open X server \\`' @ error/import.c\" >&2; "
                     "exit 1");
  const auto run = run_stand_in("screencapture", {"-x", "-C", "-t", "gif", frame.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.starts_with("could not create image from display\n")) << run.err;
  EXPECT_NE(run.err.find("unable to open X server"), std::string::npos);
  EXPECT_EQ(read_file(frame), "previous frame");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frame.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// An import that exits 0 but leaves nothing is a failure too, not an empty frame.
TEST(Screencapture, ImportWritingNothingFails) {
  StandInSystem system;
  system.tools().add("import", "exit 0");
  const auto frame = system.host("/frame.bmp");
  const auto run = run_stand_in("screencapture", {"-x", "-C", "-t", "bmp", frame.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(frame));
}

// ---- sips ---------------------------------------------------------------------------

// A file that is not a PNG goes to ImageMagick (sips_png_test.cpp covers PNG).
TEST(Sips, OtherFormatsShrinkThroughImageMagick) {
  StandInSystem system;
  const auto in = system.host("/frame.png");
  const auto out = system.host("/frame_small.png");
  write_file(in, "full");
  system.tools().add("identify", "echo PNG");
  system.tools().add("convert", "for a; do last=$a; done; printf 'small' > \"${last#*:}\"");
  const auto run = run_stand_in("sips", {"-Z", "1024", in.string(), "--out", out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(out), "small");
  EXPECT_EQ(read_file(in), "full");
  const auto calls = system.tools().calls("convert");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Args(calls[0].begin(), calls[0].end() - 1),
            (Args{in.string() + "[0]", "-resize", "1024x1024>"}));
  EXPECT_TRUE(calls[0].back().starts_with("PNG:"));
}

TEST(Sips, MissingInputOrFailedImageMagickScalingExitsOne) {
  StandInSystem system;
  system.tools().add("identify", "echo PNG");
  system.tools().add("convert", "echo 'convert: corrupt image' >&2; exit 1");
  const auto out = system.host("/small.png");
  const auto missing = run_stand_in(
      "sips", {"-Z", "1024", system.host("/none.png").string(), "--out", out.string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_FALSE(missing.err.empty());

  const auto in = system.host("/frame.png");
  write_file(in, "not a picture");
  const auto failed = run_stand_in("sips", {"-Z", "1024", in.string(), "--out", out.string()});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("corrupt image"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// ---- osascript ----------------------------------------------------------------------
// (the frontmost-application query itself is read from a real display:
// osascript_display_test.cpp)

TEST(Osascript, OtherScriptsAreRefusedWithoutTouchingTheDisplay) {
  ScopedEnv display("DISPLAY", ":65000");
  const auto run =
      run_stand_in("osascript", {"-e", "tell application \"Finder\" to delete every file"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("only the frontmost-application query"), std::string::npos) << run.err;
}

// ---- say ----------------------------------------------------------------------------

TEST(Say, SpeaksTheTextThroughStandardInput) {
  StandInSystem system;
  const auto spoken = system.host("/spoken");
  system.tools().add("espeak-ng", "cat > '" + spoken.string() + "'");
  // A warning may begin with "-": as the only argument it is text, never an option.
  const auto run = run_stand_in("say", {"-v Close the tab now."});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(spoken), "-v Close the tab now.\n");
  EXPECT_EQ(system.tools().calls("espeak-ng"), (std::vector<Args>{{"--stdin"}}));

  const auto with_options = run_stand_in("say", {"-v", "en-gb", "-r", "180", "Stop", "here."});
  EXPECT_EQ(with_options.exit_code, 0) << with_options.err;
  EXPECT_EQ(read_file(spoken), "Stop here.\n");
  EXPECT_EQ(system.tools().calls("espeak-ng")[1], (Args{"--stdin", "-v", "en-gb", "-s", "180"}));
}

// ---- open ---------------------------------------------------------------------------

TEST(Open, SystemSettingsLinksOpenTheNearestPanel) {
  StandInSystem system;
  system.tools().add("gnome-control-center", "exit 0");
  const auto run = run_stand_in(
      "open", {"x-apple.systempreferences:com.apple.Notifications-Settings.extension"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // `open` does not wait for what it starts, so the fake's call shows up a moment later.
  EXPECT_TRUE(wait_for_calls(system.tools(), "gnome-control-center", 1));
  EXPECT_EQ(system.tools().calls("gnome-control-center"), (std::vector<Args>{{"notifications"}}));

  const auto accessibility = run_stand_in(
      "open", {"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
  EXPECT_EQ(accessibility.exit_code, 0) << accessibility.err;
  EXPECT_TRUE(wait_for_calls(system.tools(), "gnome-control-center", 2));
  ASSERT_EQ(system.tools().calls("gnome-control-center").size(), 2u);
  EXPECT_EQ(system.tools().calls("gnome-control-center")[1], (Args{"universal-access"}));
}

TEST(Open, LinksWithoutAPanelFail) {
  StandInSystem system;
  system.tools().add("gnome-control-center", "exit 0");
  for (const std::string link :
       {"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture",
        "x-apple.systempreferences:com.apple.preference.general"}) {
    const auto run = run_stand_in("open", {link});
    EXPECT_EQ(run.exit_code, 1) << link;
    EXPECT_NE(run.err.find(link), std::string::npos);
  }
}

TEST(Open, UrlsAndFilesGoToXdgOpen) {
  StandInSystem system;
  system.tools().add("xdg-open", "exit 0");
  const auto run = run_stand_in("open", {"https://norva.example/signin?from=desktop"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(wait_for_calls(system.tools(), "xdg-open", 1));
  EXPECT_EQ(system.tools().calls("xdg-open"),
            (std::vector<Args>{{"https://norva.example/signin?from=desktop"}}));

  const auto missing = run_stand_in("open", {system.host("/no/such/file").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
}

// ---- usage errors, every stand-in ----------------------------------------------------

TEST(StandInUsage, UnknownArgumentsAreUsageErrors) {
  StandInSystem system;
  const std::vector<std::pair<std::string, Args>> cases = {
      {"screencapture", {"-x", "-C", "-t", "png"}},
      {"screencapture", {"-x", "-R", "0,0,0,2", "-t", "png", "/tmp/x.png"}},
      {"screencapture", {"-x", "-R", "0,0,2", "-t", "png", "/tmp/x.png"}},
      {"screencapture", {"-x", "-t", "heic", "/tmp/x.png"}},
      {"screencapture", {"-i", "/tmp/x.png"}},
      {"sips", {"-Z", "0", "/tmp/in.png"}},
      {"sips", {"-s", "format", "jpeg", "/tmp/in.png"}},
      {"osascript", {"/tmp/script.scpt"}},
      {"pbpaste", {"-pboard", "find"}},
      {"say", {"-o", "/tmp/out.aiff", "hello"}},
      {"arp", {"-a"}},
      {"arp", {"-n", "-a"}},
      {"scutil", {}},
      {"scutil", {"--proxy"}},
      {"system_profiler", {"SPHardwareDataType"}},
      {"system_profiler", {"-json", "SPAirPortDataType"}},
      {"fdesetup", {"enable"}},
      {"defaults", {"write", "/Library/Preferences/com.apple.alf", "globalstate", "-int", "0"}},
      {"defaults", {"read", "/Library/Preferences/com.apple.alf"}},
      {"csrutil", {"disable"}},
      {"spctl", {"--master-disable"}},
      {"systemsetup", {"-setremotelogin", "on"}},
      {"open", {}},
      {"open", {"-a", "Safari"}},
  };
  for (const auto& [tool, args] : cases) {
    const auto run = run_stand_in(tool, args);
    EXPECT_EQ(run.exit_code, 1) << tool;
    EXPECT_EQ(run.out, "") << tool;
    EXPECT_NE(run.err.find("usage: " + tool), std::string::npos) << tool << ": " << run.err;
  }
}

}  // namespace
}  // namespace sentrel::testing
