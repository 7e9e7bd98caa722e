#include "engine/screen_capture.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/platform_constants.h"
#include "util/crypto.h"
#include "util/file_io.h"
#include "util/private_files.h"
#include "util/utf8.h"

namespace sentrel::screen_capture {

namespace {

// Where one capture's files go.
struct CaptureFiles {
  std::string frame;
  std::string small_frame;
  std::string probe;
};

// Every capture writes the same files, so one capture (tool run, read and removal)
// finishes before the next one starts.
std::mutex& capture_files_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The folder is made or checked before every capture: it may lie in the shared temp
// folder, where another local user could have made it first to read or swap the frames.
// Error: what is wrong with the folder; then nothing is written, read or removed there.
Result<CaptureFiles> capture_files() {
  const std::filesystem::path dir = platform::private_runtime_dir();
  if (auto checked = util::ensure_private_dir(dir); !checked) return fail(checked.error());
  return CaptureFiles{(dir / kFrameName).string(), (dir / kSmallFrameName).string(),
                      (dir / kProbeName).string()};
}

void remove_quietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

Result<std::string> capture_unlocked(platform::ProcessRunner& processes,
                                     const CaptureFiles& files) {
  const auto ran = processes.run("screencapture", {"-x", "-C", "-t", "png", files.frame});
  if (!ran) return fail("screencapture failed: " + ran.error());
  if (!ran->succeeded()) {
    return fail("screencapture returned non-zero: " + util::decode_lossy(ran->err));
  }
  auto frame = util::read_whole_file(files.frame);
  if (!frame) return fail("failed to read screenshot: " + frame.error());
  return frame;
}

Result<std::string> frame_for_upload(platform::ProcessRunner& processes, const CaptureFiles& files,
                                     bool downscale) {
  auto captured = capture_unlocked(processes, files);
  if (!captured) return captured;
  if (!downscale) return captured;
  const auto sips = processes.run("sips", {"-Z", "1024", files.frame, "--out", files.small_frame});
  if (!sips) return fail("sips failed: " + sips.error());
  if (sips->succeeded()) {
    auto small = util::read_whole_file(files.small_frame);
    if (!small) return fail("failed to read downscaled frame: " + small.error());
    return small;
  }
  auto full = util::read_whole_file(files.frame);
  if (!full) return fail("failed to read frame: " + full.error());
  return full;
}

// A folder that fails its check fails the capture as a tool that cannot start does.
tl::unexpected<std::string> unusable_folder(const std::string& why) {
  return fail("screencapture failed: " + why);
}

}  // namespace

Result<std::string> capture_screen(platform::ProcessRunner& processes) {
  std::lock_guard lock(capture_files_mutex());
  const auto files = capture_files();
  if (!files) return unusable_folder(files.error());
  return capture_unlocked(processes, *files);
}

bool capture_available(platform::ProcessRunner& processes) {
  std::lock_guard lock(capture_files_mutex());
  const auto files = capture_files();
  if (!files) return false;
  const auto ran =
      processes.run("screencapture", {"-x", "-R", "0,0,2,2", "-t", "png", files->probe});
  if (!ran || !ran->succeeded()) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(files->probe, error);
  const bool available = !error && size > 0;
  remove_quietly(files->probe);
  return available;
}

Result<std::string> capture_screen_base64_dataurl(platform::ProcessRunner& processes,
                                                  bool downscale) {
  std::lock_guard lock(capture_files_mutex());
  const auto files = capture_files();
  if (!files) return unusable_folder(files.error());
  auto frame = frame_for_upload(processes, *files, downscale);
  // Screenshots are never kept on disk, whatever happened above.
  remove_quietly(files->frame);
  remove_quietly(files->small_frame);
  if (!frame) return fail(frame.error());
  if (frame->empty()) return fail("captured frame is empty");
  return "data:image/png;base64," + util::base64_encode(*frame);
}

}  // namespace sentrel::screen_capture
