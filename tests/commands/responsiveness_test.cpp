// The commands keep answering while other work waits: protection loops that sleep,
// tool runs and open chat streams must not hold the threads the next call needs.
#include <gtest/gtest.h>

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
  }
  [[nodiscard]] json of(int id) {
    std::lock_guard lock(mutex_);
    for (const auto& answer : answers_) {
      if (answer.value("id", -1) == id) return answer;
    }
    return nullptr;
  }

 private:
  std::mutex mutex_;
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
