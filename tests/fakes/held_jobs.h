#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/runtime.h"

namespace sentrel::testing {

// Blocking jobs that each hold a thread of a runtime's blocking pool until released, as
// open chat streams do. Released when this goes; the jobs may outlive it.
class HeldJobs {
 public:
  HeldJobs(platform::Runtime& runtime, int count) : shared_(std::make_shared<Shared>()) {
    for (int job = 0; job < count; ++job) {
      runtime.spawn_blocking([shared = shared_] {
        std::unique_lock lock(shared->mutex);
        ++shared->running;
        shared->changed.notify_all();
        shared->changed.wait(lock, [&] { return shared->released; });
      });
    }
  }
  ~HeldJobs() { release(); }
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // Waits until `count` of the jobs run at the same time; false on time-out.
  bool wait_until_running(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] { return shared_->running >= count; });
  }

  void release() {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->released = true;
    }
    shared_->changed.notify_all();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool released = false;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace sentrel::testing
