#include "monitors/phishsim.h"

#include "engine/links.h"
#include "store/settings.h"

namespace sentrel::phishsim {

bool guard_enabled(platform::Keychain& keychain) {
  return store::load_settings(keychain).clipboard_guard;
}

std::string read_clipboard(platform::ProcessRunner& processes) {
  return engine::read_clipboard(processes);
}

std::vector<std::string> extract_urls(std::string_view text) {
  return engine::extract_links(text);
}

Watcher::Watcher(platform::AppHandle& app, std::shared_ptr<std::atomic<bool>> running)
    : app_(app), running_(std::move(running)) {}

void Watcher::tick() {
  if (!running_->load(std::memory_order_relaxed)) return;
  if (!guard_enabled(app_.keychain())) return;
  std::string text = read_clipboard(app_.processes());
  if (text.empty() || text == last_text_) return;
  // Remembered before any link is looked at, so text without links is not re-read either.
  last_text_ = std::move(text);
  for (const auto& link : extract_urls(*last_text_)) {
    if (const auto alert = classify(link, app_.clock())) {
      app_.emit(kClipboardAlertEvent, to_json(*alert));
    }
  }
}

void Watcher::run() {
  platform::Clock& clock = app_.clock();
  const auto period = static_cast<std::uint64_t>(kWatchPeriod.count());
  const std::uint64_t started = clock.unix_ms();
  tick();
  const std::uint64_t planned = next_pass_ms_.value_or(started) + period;
  const std::uint64_t now = clock.unix_ms();
  std::uint64_t next = planned;
  if (next <= now) {
    next = now;  // overran its slot: go at once, without catching up
  } else if (next - now > period) {
    next = now + period;  // the wall clock was set back: never wait longer than a period
  }
  next_pass_ms_ = next;
  app_.runtime().start_timer(std::chrono::milliseconds(next - now),
                             [self = shared_from_this()] { self->run(); });
}

PhishSimRunner::PhishSimRunner() : running(std::make_shared<std::atomic<bool>>(false)) {}

void PhishSimRunner::spawn(platform::AppHandle& app) const {
  app.runtime().spawn([watcher = std::make_shared<Watcher>(app, running)] { watcher->run(); });
}

}  // namespace sentrel::phishsim
