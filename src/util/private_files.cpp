#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace sentrel::util {

namespace {

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

tl::unexpected<std::string> errno_failure(int error) {
  return fail(std::generic_category().message(error));
}

}  // namespace

Status create_private_directories(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = dir; !at.empty(); at = at.parent_path()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return errno_failure(ENOTDIR);
      break;
    }
    if (errno != ENOENT) return errno_failure(errno);
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another process may make the same folder meanwhile (two first starts at once).
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return errno_failure(errno);
  }
  return ok();
}

Status ensure_private_dir(const std::filesystem::path& dir) {
  const auto refused = [&](const std::string& why) { return fail(dir.string() + ": " + why); };
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return refused(std::generic_category().message(errno));
  }
  // Whoever made the folder, if not this user, could read or swap what goes into it; a
  // link in its place could lead anywhere.
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return refused(std::generic_category().message(errno));
  if (S_ISLNK(info.st_mode)) return refused("is a link");
  if (!S_ISDIR(info.st_mode)) return refused("is not a folder");
  if (info.st_uid != ::geteuid()) return refused("belongs to another user");
  if ((info.st_mode & kGroupAndOthers) != 0) return refused("is open to other users");
  return ok();
}

Status restrict_to_owner(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return ok();
    return errno_failure(errno);
  }
  if ((info.st_mode & kGroupAndOthers) == 0) return ok();
  if (::chmod(path.c_str(), info.st_mode & 07777 & ~kGroupAndOthers) != 0) {
    return errno_failure(errno);
  }
  return ok();
}

Status create_private_file(const std::filesystem::path& path) {
  // Read-only is enough to create it, and also opens a file that its owner made read-only.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno_failure(errno);
  ::close(fd);
  return restrict_to_owner(path);
}

}  // namespace sentrel::util
