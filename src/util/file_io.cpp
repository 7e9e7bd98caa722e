#include "util/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace sentrel::util {

namespace {

tl::unexpected<std::string> errno_failure(int error) {
  return fail(std::generic_category().message(error));
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno_failure(errno);
  std::string bytes;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return errno_failure(error);
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

Status write_whole_file(const std::filesystem::path& path, std::string_view bytes, FileWrite how) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, how.mode);
  if (fd < 0) return errno_failure(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return errno_failure(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (how.sync && ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return errno_failure(error);
  }
  if (::close(fd) != 0) return errno_failure(errno);
  return ok();
}

}  // namespace sentrel::util
