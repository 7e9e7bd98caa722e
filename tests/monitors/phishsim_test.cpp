#include "monitors/phishsim.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_tools.h"
#include "fakes/recording_app_handle.h"
#include "fakes/temp_home.h"
#include "store/settings.h"

namespace sentrel::phishsim {
namespace {

using testing::RecordedEvent;

class WatcherTest : public ::testing::Test {
 protected:
  WatcherTest() {
    // Only the fake clipboard program can be found, whatever the machine has installed.
    only_fakes_ =
        std::make_unique<testing::ScopedEnv>("PATH", tools_.dir().string() + ":/usr/bin:/bin");
    clipboard_ = tools_.dir() / "clipboard.txt";
    tools_.add("pbpaste", "cat '" + clipboard_.string() + "'");
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, 1'700'000'000'000);
    app_.runtime_ = std::make_unique<testing::FakeTimerRuntime>(
        *clock_, std::make_unique<testing::InlineRuntime>());
    running_->store(true);
  }

  void copy(const std::string& text) { testing::write_file(clipboard_, text); }
  void set_guard(bool on) {
    store::SentrelSettings settings;
    settings.clipboard_guard = on;
    ASSERT_TRUE(store::save_settings(app_.keychain(), settings));
  }
  [[nodiscard]] std::size_t reads() const { return tools_.calls("pbpaste").size(); }
  [[nodiscard]] std::vector<std::string> alerted_urls() const {
    std::vector<std::string> urls;
    for (const auto& event : app_.events_named(kClipboardAlertEvent)) {
      urls.push_back(event.json().at("url").get<std::string>());
    }
    return urls;
  }

  testing::TempHome home_;
  testing::FakeTools tools_;
  std::unique_ptr<testing::ScopedEnv> only_fakes_;
  std::filesystem::path clipboard_;
  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(WatcherTest, ExaminesEachNewTextOnceAndReportsEveryFlaggedLinkInOrder) {
  Watcher watcher(app_, running_);
  const std::string text =
      "Pay here https://paypa1.com/pay then see (https://bit.ly/x). Or HTTPS://bit.ly/caps";
  copy(text);
  watcher.tick();
  EXPECT_EQ(alerted_urls(),
            (std::vector<std::string>{"https://paypa1.com/pay", "https://bit.ly/x)."}));
  const auto first = app_.events_named(kClipboardAlertEvent).front().json();
  EXPECT_EQ(first.at("severity"), "high");
  EXPECT_EQ(first.at("ts"), 1'700'000'000'000);

  watcher.tick();  // same text: read, not examined
  EXPECT_EQ(reads(), 2u);
  EXPECT_EQ(alerted_urls().size(), 2u);

  copy("");  // an empty clipboard leaves the memory alone
  watcher.tick();
  tools_.add("pbpaste", "printf 'https://x.tk'; exit 1");  // a failing program reads as empty
  watcher.tick();
  tools_.add("pbpaste", "cat '" + clipboard_.string() + "'");
  set_guard(false);
  copy(text);
  watcher.tick();  // guard off: the clipboard is not even read
  EXPECT_EQ(reads(), 4u);
  set_guard(true);
  watcher.tick();
  EXPECT_EQ(alerted_urls().size(), 2u);

  copy("no links here");  // remembered although it has no link
  watcher.tick();
  watcher.tick();
  copy(text);
  watcher.tick();
  EXPECT_EQ(alerted_urls().size(), 4u);
}

TEST_F(WatcherTest, TheSameFlaggedLinkTwiceGivesTwoEvents) {
  Watcher watcher(app_, running_);
  copy("https://free.tk\nhttps://free.tk\thttps://example.com 'https://g00gle.com'");
  watcher.tick();
  EXPECT_EQ(alerted_urls(),
            (std::vector<std::string>{"https://free.tk", "https://free.tk", "https://g00gle.com"}));
}

TEST_F(WatcherTest, DoesNothingWhileNotRunningOrWithTheGuardOff) {
  copy("https://free.tk");
  running_->store(false);
  Watcher watcher(app_, running_);
  watcher.tick();
  EXPECT_EQ(reads(), 0u);
  running_->store(true);
  set_guard(false);
  watcher.tick();
  EXPECT_EQ(reads(), 0u);
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(WatcherTest, UnreadableSettingsLeaveTheGuardOn) {
  std::filesystem::create_directories(home_.data_dir());
  testing::write_file(home_.data_dir() / "settings.json", "{\"clipboard_guard\": false");
  EXPECT_TRUE(guard_enabled(app_.keychain()));
  copy("https://free.tk");
  Watcher watcher(app_, running_);
  watcher.tick();
  EXPECT_EQ(alerted_urls(), (std::vector<std::string>{"https://free.tk"}));
}

TEST_F(WatcherTest, ReadsTheClipboardProgramsOutputOnlyWhenItSucceeds) {
  const struct {
    const char* body;
    std::string text;
  } cases[] = {
      {"printf '  two words \\n\\n'", "  two words \n\n"},  // not trimmed
      {"printf 'a\\377b'",
       "a\xef\xbf\xbd"
       "b"},  // invalid byte replaced
      {"printf 'https://x.tk'; exit 1", ""},
      {"printf 'https://x.tk'; kill -9 $$", ""},
  };
  for (const auto& c : cases) {
    tools_.add("pbpaste", c.body);
    EXPECT_EQ(read_clipboard(app_.processes()), c.text) << c.body;
  }
  EXPECT_EQ(tools_.calls("pbpaste").back(), std::vector<std::string>{});  // no arguments
  tools_.remove("pbpaste");
  EXPECT_EQ(read_clipboard(app_.processes()), "");
}

TEST_F(WatcherTest, HostileClipboardContentIsHandled) {
  Watcher watcher(app_, running_);
  std::string junk(1 << 20, 'h');
  junk += "\xff\xfe https://\xc3\x28.tk\xe2\x80\x80https://bit.ly/a\xc2\xa0tail";
  copy(junk);
  watcher.tick();
  ASSERT_EQ(alerted_urls().size(), 2u);
  EXPECT_EQ(alerted_urls()[0], "https://\xef\xbf\xbd(.tk");  // invalid byte replaced
  EXPECT_EQ(alerted_urls()[1], "https://bit.ly/a");          // no-break space ends it
}

TEST_F(WatcherTest, RunnerPassesAtOnceThenEveryFiveSeconds) {
  copy("https://paypa1.com");
  PhishSimRunner runner;
  runner.running->store(true);
  runner.spawn(app_);
  EXPECT_EQ(reads(), 1u);
  EXPECT_EQ(app_.events().size(), 1u);  // reported before any wait
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(clock_->advance_to_next_timer(), kWatchPeriod);
    clock_->run_due_timers();
  }
  EXPECT_EQ(reads(), 3u);
  EXPECT_EQ(app_.events().size(), 1u);
  EXPECT_EQ(clock_->pending_timers(), 1u);  // and on: one timer, no thread waiting
}

TEST_F(WatcherTest, AfterAnOverrunTheNextPassRunsAtOnceAndNoWaitExceedsThePeriod) {
  copy("nothing to see");
  const struct {
    std::int64_t jump;  // how far the clock moves during the first wait, beyond the wait
    std::size_t passes;
  } cases[] = {{7'000, 3}, {-3'600'000, 2}};
  for (const auto& c : cases) {
    // A fresh clock and runtime for each case, so no timer of the last one is pending.
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, 1'700'000'000'000);
    app_.runtime_ = std::make_unique<testing::FakeTimerRuntime>(
        *clock_, std::make_unique<testing::InlineRuntime>());
    const std::size_t reads_before = reads();
    std::make_shared<Watcher>(app_, running_)->run();
    std::vector<std::chrono::milliseconds> waits;
    while (waits.size() < 2) {
      const auto wait = clock_->advance_to_next_timer();
      ASSERT_TRUE(wait);
      waits.push_back(*wait);
      if (waits.size() == 1) clock_->set(clock_->unix_ms() + static_cast<std::uint64_t>(c.jump));
      if (waits.size() == 2) break;
      // After a jump forward the overrun pass is due at once: it runs in the same call.
      clock_->run_due_timers();
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>(2, kWatchPeriod))) << c.jump;
    EXPECT_EQ(reads() - reads_before, c.passes) << c.jump;
  }
}

}  // namespace
}  // namespace sentrel::phishsim
