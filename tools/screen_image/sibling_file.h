#pragma once

#include <cstdio>
#include <string>

#include "util/result.h"

namespace sentrel::screen_image {

// A new file beside `target`, named from `prefix` (".screencapture" gives
// ".screencapture.XXXXXX"), private to the user, that replaces `target` only when
// `commit` succeeds: a reader of `target` never sees half a picture. Removed when the
// object goes uncommitted.
class SiblingFile {
 public:
  // Error: why no file can be made in the target's folder.
  static Result<SiblingFile> create(const std::string& target, const std::string& prefix);

  SiblingFile(SiblingFile&& other) noexcept;
  SiblingFile& operator=(SiblingFile&&) = delete;
  SiblingFile(const SiblingFile&) = delete;
  SiblingFile& operator=(const SiblingFile&) = delete;
  ~SiblingFile();

  [[nodiscard]] const std::string& path() const { return path_; }
  // The open file to write to; null after `commit`.
  [[nodiscard]] std::FILE* stream() const { return stream_; }

  // Flushes and closes the file and renames it over the target. Error: what failed
  // (a full disk, a folder that went away); the file is removed then.
  Status commit();

 private:
  SiblingFile(std::string target, std::string path, std::FILE* stream);

  std::string target_;
  std::string path_;
  std::FILE* stream_;
  bool committed_ = false;
};

// The folder part of a path, as dirname(1) prints it ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace sentrel::screen_image
