// The commands keep answering while other work waits: protection loops that sleep,
// tool runs and open chat streams must not hold the threads the next call needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "fakes/stored_state.h"
#include "fakes/temp_home.h"
#include "harness/harness_session.h"

namespace sentrel {
namespace {

using nlohmann::json;

// Far below the 30 s interval of the loops below, far above any answer of a runtime that
// is free to run the call.
constexpr std::chrono::seconds kAnswerBound{10};

// The session's answer lines, by call id.
class AnswerLines {
 public:
  void add(const std::string& line) {
    const json value = json::parse(line);
    if (!value.contains("answer")) return;
    std::lock_guard lock(mutex_);
    answers_.push_back(value);
    arrived_.notify_all();
  }
  // The first answer line of the call (a time-out line of the harness counts), once it
  // is there; null after kAnswerBound.
  [[nodiscard]] json of(int id) {
    std::unique_lock lock(mutex_);
    json found;
    arrived_.wait_for(lock, kAnswerBound, [&] {
      const auto line = std::find_if(answers_.begin(), answers_.end(), [&](const json& answer) {
        return answer.value("id", -1) == id;
      });
      if (line != answers_.end()) found = *line;
      return !found.is_null();
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<json> answers_;
};

testing::HarnessOptions bounded_session() {
  testing::HarnessOptions options;
  options.answer_timeout = kAnswerBound;
  return options;
}

std::string call_line(const std::string& name, int id, const json& args = json::object()) {
  return json{{"cmd", name}, {"args", args}, {"id", id}}.dump();
}

TEST(Responsiveness, QuickStopStartPairsLeaveEveryCommandAnswering) {
  testing::TempHome home;
  testing::FakeTools tools;
  // Every check fails at its permission probe at once: the loops go straight to sleep.
  tools.add("screencapture", "exit 1");
  AnswerLines answers;
  testing::HarnessSession session(bounded_session(),
                                  [&](const std::string& line) { answers.add(line); });

  int id = 0;
  session.handle_line(call_line("sentrel_start", ++id, {{"interval_ms", 30'000}}));
  for (int pair = 0; pair < 3; ++pair) {
    session.handle_line(call_line("sentrel_stop", ++id));
    session.handle_line(call_line("sentrel_start", ++id, {{"interval_ms", 30'000}}));
  }
  for (const char* name : {"sentrel_status", "sentrel_get_thoughts", "sentrel_stop"}) {
    session.handle_line(call_line(name, ++id));
  }
  for (int call = 1; call <= id; ++call) {
    const json answer = answers.of(call);
    SCOPED_TRACE(answer.dump());
    EXPECT_TRUE(answer.contains("result"));
  }
}

TEST(Responsiveness, ScansWaitingForSlowToolsLeaveEveryCommandAnswering) {
  testing::TempHome home;
  testing::FakeTools tools;
  // arp answers only once the test lets it: the scans wait for it as long as it takes.
  const auto release = home.path() / "release-arp";
  tools.add("arp", "while [ ! -e '" + release.string() + "' ]; do sleep 0.05; done");
  for (const char* tool : {"scutil", "system_profiler", "lsof"}) tools.add(tool, "exit 1");
  AnswerLines answers;
  testing::HarnessOptions options = bounded_session();
  options.wait_for_each_answer = false;
  testing::HarnessSession session(options, [&](const std::string& line) { answers.add(line); });

  // More waiting scans than the runtime has task threads.
  constexpr int kScans = 6;
  int id = 0;
  for (int scan = 0; scan < kScans; ++scan) {
    session.handle_line(call_line("sentrel_network_scan", ++id));
  }
  ASSERT_TRUE(testing::wait_for_calls(tools, "arp", 4));
  session.handle_line(call_line("sentrel_status", ++id));
  EXPECT_TRUE(answers.of(id).contains("result")) << "sentrel_status was not answered in time";
  testing::write_file(release, "");
  session.finish();
  for (int scan = 1; scan <= kScans; ++scan) EXPECT_TRUE(answers.of(scan).contains("result"));
}

TEST(Responsiveness, OpenChatStreamsLeaveRoomForANetworkScan) {
  testing::TempHome home;
  testing::FakeTools tools;
  for (const char* tool : {"arp", "scutil", "system_profiler", "lsof"}) tools.add(tool, "exit 1");
  testing::FakeService service;
  auto stalled = testing::Reply::stream({"data: {\"delta\":\"Thinking\"}\n", "data: [DONE]\n"});
  stalled.hold_after = 1;  // the answer stops after its first piece until released
  service.on("POST", "/api/extension/chat", stalled);
  AnswerLines answers;
  testing::HarnessSession session(bounded_session(),
                                  [&](const std::string& line) { answers.add(line); });
  testing::sign_in(session.app().keychain(), "tok-1", "ana@example.com", "Ana");

  // More open streams than the blocking pool has threads to begin with.
  constexpr int kStreams = 8;
  int id = 0;
  for (int stream = 0; stream < kStreams; ++stream) {
    const json messages = json::array({{{"role", "user"}, {"content", "hello"}}});
    session.handle_line(
        call_line("sentrel_chat_send", ++id,
                  {{"stream_id", "s" + std::to_string(stream)}, {"messages", messages}}));
  }
  ASSERT_TRUE(service.wait_for_requests(4));
  session.handle_line(call_line("sentrel_network_scan", ++id));
  const json scan = answers.of(id);
  EXPECT_TRUE(scan.contains("result")) << scan.dump();
  // Every stream got a thread of its own instead of waiting for another to end.
  EXPECT_TRUE(service.wait_for_requests(kStreams));
  service.release();
}

}  // namespace
}  // namespace sentrel
