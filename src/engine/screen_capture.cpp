#include "engine/screen_capture.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "util/crypto.h"
#include "util/file_io.h"
#include "util/utf8.h"

namespace sentrel::screen_capture {

namespace {

// Every capture writes the same fixed files, so one capture (tool run, read and removal)
// finishes before the next one starts.
std::mutex& capture_files_mutex() {
  static std::mutex mutex;
  return mutex;
}

void remove_quietly(const char* path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

Result<std::string> capture_unlocked(platform::ProcessRunner& processes) {
  const auto ran = processes.run("screencapture", {"-x", "-C", "-t", "png", kFramePath});
  if (!ran) return fail("screencapture failed: " + ran.error());
  if (!ran->succeeded()) {
    return fail("screencapture returned non-zero: " + util::decode_lossy(ran->err));
  }
  auto frame = util::read_whole_file(kFramePath);
  if (!frame) return fail("failed to read screenshot: " + frame.error());
  return frame;
}

Result<std::string> frame_for_upload(platform::ProcessRunner& processes, bool downscale) {
  auto captured = capture_unlocked(processes);
  if (!captured) return captured;
  if (!downscale) return captured;
  const auto sips = processes.run("sips", {"-Z", "1024", kFramePath, "--out", kSmallFramePath});
  if (!sips) return fail("sips failed: " + sips.error());
  if (sips->succeeded()) {
    auto small = util::read_whole_file(kSmallFramePath);
    if (!small) return fail("failed to read downscaled frame: " + small.error());
    return small;
  }
  auto full = util::read_whole_file(kFramePath);
  if (!full) return fail("failed to read frame: " + full.error());
  return full;
}

}  // namespace

Result<std::string> capture_screen(platform::ProcessRunner& processes) {
  std::lock_guard lock(capture_files_mutex());
  return capture_unlocked(processes);
}

bool capture_available(platform::ProcessRunner& processes) {
  std::lock_guard lock(capture_files_mutex());
  const auto ran = processes.run("screencapture", {"-x", "-R", "0,0,2,2", "-t", "png", kProbePath});
  if (!ran || !ran->succeeded()) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(kProbePath, error);
  const bool available = !error && size > 0;
  remove_quietly(kProbePath);
  return available;
}

Result<std::string> capture_screen_base64_dataurl(platform::ProcessRunner& processes,
                                                  bool downscale) {
  std::lock_guard lock(capture_files_mutex());
  auto frame = frame_for_upload(processes, downscale);
  // Screenshots are never kept on disk, whatever happened above.
  remove_quietly(kFramePath);
  remove_quietly(kSmallFramePath);
  if (!frame) return fail(frame.error());
  if (frame->empty()) return fail("captured frame is empty");
  return "data:image/png;base64," + util::base64_encode(*frame);
}

}  // namespace sentrel::screen_capture
