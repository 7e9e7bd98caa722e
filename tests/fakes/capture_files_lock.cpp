#include "fakes/capture_files_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sentrel::testing {

namespace {
// Never removed: a lock file that is deleted while waited on no longer orders anyone.
constexpr const char* kLockPath = "/tmp/norva_sentrel_capture_tests.lock";
}  // namespace

CaptureFilesLock::CaptureFilesLock() {
  fd_ = ::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw std::runtime_error(std::string("capture lock: ") + std::strerror(errno));
  }
  // Other users' test runs may share the file; only its owner can widen it, and a
  // refusal changes nothing for this run.
  (void)::fchmod(fd_, 0666);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      ::close(fd_);
      throw std::runtime_error(std::string("capture lock: ") + std::strerror(error));
    }
  }
}

CaptureFilesLock::~CaptureFilesLock() {
  // Closing the descriptor releases the lock.
  ::close(fd_);
}

}  // namespace sentrel::testing
