#include "scan_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace sentrel::quillfen {

namespace fs = std::filesystem;

ScanRoot::ScanRoot(fs::path root, std::string home)
    : root_(std::move(root)), home_(std::move(home)) {}

fs::path ScanRoot::host(const fs::path& system_path) const {
  return root_ / system_path.relative_path();
}

bool ScanRoot::is_file(const fs::path& system_path) const {
  std::error_code ec;
  return fs::is_regular_file(host(system_path), ec);
}

bool ScanRoot::is_directory(const fs::path& system_path) const {
  std::error_code ec;
  return fs::is_directory(host(system_path), ec);
}

bool ScanRoot::is_symlink(const fs::path& system_path) const {
  std::error_code ec;
  return fs::is_symlink(host(system_path), ec);
}

std::optional<std::string> ScanRoot::read_file(const fs::path& system_path) const {
  // Non-blocking open and a check of the opened file: a FIFO or a device in place of a
  // metadata file must neither block nor be read.
  const int fd = ::open(host(system_path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) <= kMaxFileBytes) {
    std::string data;
    std::array<char, 65536> buffer{};
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        bytes = std::move(data);
        break;
      }
      data.append(buffer.data(), static_cast<std::size_t>(got));
      // A file that grows past the limit while it is read is skipped like a large one.
      if (data.size() > kMaxFileBytes) break;
    }
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> ScanRoot::list(const fs::path& system_path) const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(host(system_path), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<FolderKey> ScanRoot::folder_key(const fs::path& system_path) const {
  struct stat info {};
  if (::stat(host(system_path).c_str(), &info) != 0) return std::nullopt;
  return FolderKey{static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace sentrel::quillfen
