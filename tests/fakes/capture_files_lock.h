#pragma once

namespace sentrel::testing {

// Holds a machine-wide lock for the life of the object. The capture code writes fixed
// files under /tmp, which every test process on the machine shares, other build trees
// included; CTest's RESOURCE_LOCK only orders the tests of one ctest run. A fixture
// whose tests capture (check cycles, the protection loop, commands that check the
// screen) keeps one of these as its first member, so that two such tests never use the
// files at the same time. Waits while another process holds the lock.
class CaptureFilesLock {
 public:
  CaptureFilesLock();
  ~CaptureFilesLock();
  CaptureFilesLock(const CaptureFilesLock&) = delete;
  CaptureFilesLock& operator=(const CaptureFilesLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace sentrel::testing
