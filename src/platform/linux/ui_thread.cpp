#include "platform/linux/ui_thread.h"

#include <glib.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace sentrel::desktop {

namespace {

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool on_ui_thread() {
  return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

void post_to_ui(std::function<void()> work) {
  if (on_ui_thread()) {
    work();
    return;
  }
  // An idle source of default priority keeps posted work in order and runs it before the
  // loop sleeps again.
  g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, run_posted,
                             new std::function<void()>(std::move(work)), nullptr);
}

bool run_on_ui_and_wait(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  if (on_ui_thread()) {
    work();
    return true;
  }
  struct Rendezvous {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool started = false;
    bool done = false;
    bool abandoned = false;
  };
  auto rendezvous = std::make_shared<Rendezvous>();
  post_to_ui([rendezvous, &work] {
    {
      std::lock_guard lock(rendezvous->mutex);
      // The caller gave up waiting and its `work` may be gone: run nothing.
      if (rendezvous->abandoned) return;
      rendezvous->started = true;
    }
    work();
    std::lock_guard lock(rendezvous->mutex);
    rendezvous->done = true;
    rendezvous->done_changed.notify_all();
  });
  std::unique_lock lock(rendezvous->mutex);
  if (rendezvous->done_changed.wait_for(lock, timeout, [&] { return rendezvous->done; })) {
    return true;
  }
  if (rendezvous->started) {
    // Already running on the UI thread with a reference to `work`: let it finish.
    rendezvous->done_changed.wait(lock, [&] { return rendezvous->done; });
    return true;
  }
  rendezvous->abandoned = true;
  return false;
}

}  // namespace sentrel::desktop
