#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "harness/harness_session.h"
#include "platform/posix/posix_process_runner.h"
#include "store/app_store.h"

namespace sentrel {
namespace {

using nlohmann::json;

// Collects the session's output lines.
struct Lines {
  void add(const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST(Harness, SignsInAndChatsAcrossModules) {
  testing::TempHome home;
  testing::FakeService service;
  service.on("POST", "/api/extension/chat",
             testing::Reply::stream({"data: {\"delta\":\"Hi \"}\n", "data: {\"delta\":\"there\"}\n",
                                     "data: [DONE]\n"}));
  Lines out;
  testing::HarnessSession session({}, [&](const std::string& line) { out.add(line); });
  ASSERT_FALSE(session.store_error()) << *session.store_error();

  session.handle_line(
      R"({"cmd":"sentrel_set_auth","args":{"token":"t-1","email":"a@b.c","name":"A"},"id":1})");
  session.handle_line(R"({"cmd":"sentrel_chat_send","args":{"stream_id":"s","messages":)"
                      R"([{"role":"user","content":"hello"}]},"id":2})");
  session.handle_line(R"({"wait":"sentrel:chat-done","count":1})");
  // The answer is stored just after its done event.
  const auto store = session.app().store();
  const auto session_id = store->chat_default_session().value();
  for (int i = 0; i < 200 && store->chat_recent(session_id, 10).value().size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  session.handle_line(R"({"cmd":"sentrel_chat_load","id":3})");
  session.finish();

  const auto lines = out.take();
  ASSERT_EQ(lines.size(), 10u) << json(lines).dump(2);
  EXPECT_EQ(
      lines[0],
      R"({"event":"sentrel:auth-changed","payload":{"signed_in":true,"email":"a@b.c","name":"A"}})");
  EXPECT_EQ(json::parse(lines[1])["event"], "sentrel:status");
  EXPECT_EQ(
      lines[2],
      R"({"answer":"sentrel_set_auth","id":1,"result":{"signed_in":true,"email":"a@b.c","name":"A"}})");
  // The answer comes back while the stream runs on the blocking pool, so it may fall
  // anywhere among the stream's events; those keep their own order.
  std::vector<std::string> rest(lines.begin() + 3, lines.end());
  const auto answer =
      std::find(rest.begin(), rest.end(), R"({"answer":"sentrel_chat_send","id":2,"result":null})");
  ASSERT_NE(answer, rest.end());
  rest.erase(answer);
  ASSERT_EQ(rest.size(), 6u);
  EXPECT_EQ(json::parse(rest[0])["event"], "sentrel:egress");
  EXPECT_EQ(rest[1], R"({"event":"sentrel:chat-delta","payload":{"delta":"Hi ","stream_id":"s"}})");
  EXPECT_EQ(rest[2],
            R"({"event":"sentrel:chat-delta","payload":{"delta":"there","stream_id":"s"}})");
  EXPECT_EQ(rest[3],
            R"({"event":"sentrel:chat-done","payload":{"model":"sonnet","stream_id":"s"}})");
  EXPECT_EQ(rest[4], R"({"waited":"sentrel:chat-done","count":1,"ok":true})");
  const json loaded = json::parse(rest[5]);
  EXPECT_EQ(loaded["answer"], "sentrel_chat_load");
  ASSERT_EQ(loaded["result"].size(), 2u);
  EXPECT_EQ(loaded["result"][0]["content"], "hello");
  EXPECT_EQ(loaded["result"][1]["content"], "Hi there");
}

TEST(Harness, ReportsRefusalsUnknownNamesRelaunchesAndBadLines) {
  testing::TempHome home;
  Lines out;
  testing::HarnessSession session({}, [&](const std::string& line) { out.add(line); });
  // The window comes from the line, never from the arguments.
  session.handle_line(R"({"cmd":"sentrel_get_auth","args":{"window":"main"},"window":"quickask"})");
  session.handle_line(R"({"cmd":"Sentrel_status"})");
  session.handle_line(R"({"cmd":"sentrel_relaunch"})");
  session.handle_line("not json");
  session.handle_line("");
  // Members of the wrong kind are reported, not thrown.
  session.handle_line(R"({"cmd":"sentrel_status","window":5})");
  session.handle_line(R"({"wait":"sentrel:status","count":-1})");
  session.handle_line(R"({"wait":"sentrel:status","timeout_ms":"soon"})");
  session.finish();
  const auto lines = out.take();
  ASSERT_EQ(lines.size(), 8u) << json(lines).dump(2);
  EXPECT_EQ(
      lines[0],
      R"({"answer":"sentrel_get_auth","error":"command not permitted from window 'quickask'"})");
  EXPECT_EQ(lines[1], R"({"answer":"Sentrel_status","routed":false})");
  EXPECT_EQ(lines[2], R"({"relaunch":true})");
  EXPECT_EQ(lines[3], R"({"answer":"sentrel_relaunch","unanswered":true})");
  EXPECT_EQ(lines[4].rfind(R"({"bad_line":"not json","error":")", 0), 0u);
  EXPECT_EQ(json::parse(lines[5])["error"], "window must be a string");
  EXPECT_EQ(json::parse(lines[6])["error"], "count must be an unsigned integer");
  EXPECT_EQ(json::parse(lines[7])["error"], "timeout_ms must be an unsigned integer");
  EXPECT_EQ(session.app().relaunch_count(), 1);
}

TEST(Harness, ReadsArgumentsAsSentAndRefusesDeepNesting) {
  testing::TempHome home;
  Lines out;
  testing::HarnessSession session({}, [&](const std::string& line) { out.add(line); });
  const std::string deep = std::string(20'000, '[') + std::string(20'000, ']');
  session.handle_line(R"({"cmd":"sentrel_status","args":{"deep":)" + deep + "}}");
  // The settings reader sees the argument's own text, so a repeated key is refused.
  session.handle_line(
      R"({"cmd":"sentrel_set_settings","args":{"settings":{"interval_ms":5000,)"
      R"("sensitivity":"high","persona":"general","proxy_url":"https://api.norva.example",)"
      R"("redact_pii":true,"clipboard_guard":true,"voice_alerts":true,"paused":false,)"
      R"("paused":true}}})");
  session.handle_line(R"({"cmd":"sentrel_get_settings"})");
  session.finish();
  const auto lines = out.take();
  ASSERT_EQ(lines.size(), 3u) << json(lines).dump(2).substr(0, 2000);
  EXPECT_EQ(json::parse(lines[0])["error"], "nested deeper than 64 levels");
  EXPECT_EQ(json::parse(lines[1])["error"],
            "invalid args `settings` for command `sentrel_set_settings`: duplicate field `paused`");
  // Nothing was saved: the defaults stand.
  EXPECT_EQ(json::parse(lines[2])["result"]["interval_ms"], 8000);
}

TEST(Harness, TheProgramReadsLinesAndWritesAnswers) {
  testing::TempHome home;
  testing::FakeTools tools;
  tools.add("fdesetup", "echo 'FileVault is On.'");
  const auto input = home.path() / "input.jsonl";
  testing::write_file(input,
                      "{\"cmd\":\"sentrel_status\",\"id\":\"a\"}\n"
                      "{\"cmd\":\"sentrel_snooze\",\"args\":{\"duration_ms\":0}}\n"
                      "{\"cmd\":\"machine_check\"}\n");
  platform::PosixProcessRunner runner;
  const auto run = runner.run(SENTREL_HARNESS_PROGRAM, {"--input", input.string()});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0) << run->err;
  std::vector<json> lines;
  std::istringstream stream(run->out);
  for (std::string line; std::getline(stream, line);) lines.push_back(json::parse(line));
  ASSERT_EQ(lines.size(), 5u) << run->out;
  EXPECT_EQ(lines[0]["answer"], "sentrel_status");
  EXPECT_EQ(lines[0]["id"], "a");
  EXPECT_EQ(lines[0]["result"]["active"], false);
  EXPECT_EQ(lines[1]["payload"], json::parse(R"({"mode":"snoozed","reason":"snoozed"})"));
  EXPECT_EQ(lines[2]["event"], "sentrel:thought");
  EXPECT_EQ(lines[3]["answer"], "sentrel_snooze");
  EXPECT_EQ(lines[4]["result"]["checks"][0]["status"], "pass");
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "sentrel.sqlite3"));
}

}  // namespace
}  // namespace sentrel
