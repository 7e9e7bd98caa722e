#include "sibling_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace sentrel::screen_image {

std::string folder_of(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto slash = folder.rfind('/');
  if (slash == std::string::npos) return ".";
  folder.resize(slash);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "/" : folder;
}

Result<SiblingFile> SiblingFile::create(const std::string& target, const std::string& prefix) {
  const std::string folder = folder_of(target);
  std::string name = folder + "/" + prefix + ".XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a file in " + folder + ": " + std::strerror(errno));
  std::string path(pattern.data());
  std::FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int cause = errno;
    close(fd);
    unlink(path.c_str());
    return fail("cannot write " + path + ": " + std::strerror(cause));
  }
  return SiblingFile(target, std::move(path), stream);
}

SiblingFile::SiblingFile(std::string target, std::string path, std::FILE* stream)
    : target_(std::move(target)), path_(std::move(path)), stream_(stream) {}

SiblingFile::SiblingFile(SiblingFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      stream_(std::exchange(other.stream_, nullptr)),
      committed_(std::exchange(other.committed_, true)) {}

SiblingFile::~SiblingFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!committed_) unlink(path_.c_str());
}

Status SiblingFile::commit() {
  std::FILE* stream = std::exchange(stream_, nullptr);
  const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
  const int write_error = errno;
  if (std::fclose(stream) != 0 || !written) {
    return fail("cannot write " + path_ + ": " + std::strerror(written ? errno : write_error));
  }
  if (std::rename(path_.c_str(), target_.c_str()) != 0) {
    return fail("cannot rename " + path_ + " to " + target_ + ": " + std::strerror(errno));
  }
  committed_ = true;
  return ok();
}

}  // namespace sentrel::screen_image
