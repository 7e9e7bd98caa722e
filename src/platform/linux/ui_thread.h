#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace sentrel::desktop {

// The GTK main loop's thread (the thread that owns the default main context).

// Whether the calling thread is the UI thread (or no loop runs yet and the calling thread
// may take the default context).
bool on_ui_thread();

// Runs `work` on the UI thread: at once when called there, otherwise queued behind the
// work already posted (first in, first out). Never waits.
void post_to_ui(std::function<void()> work);

// Runs `work` on the UI thread and waits for it, at most `timeout`; at once when called
// on the UI thread itself, so a caller there can never deadlock. False when the UI thread
// did not run it in time (the work is then skipped if it has not started).
bool run_on_ui_and_wait(const std::function<void()>& work, std::chrono::milliseconds timeout);

}  // namespace sentrel::desktop
