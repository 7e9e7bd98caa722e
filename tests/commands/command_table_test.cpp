#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "command_call.h"
#include "command_fixture.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_tools.h"
#include "fakes/store_test_access.h"
#include "fakes/temp_home.h"
#include "store/settings.h"
#include "util/poisonable.h"

namespace sentrel {
namespace {

using nlohmann::json;
using testing::invoke;

std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (const auto& entry : commands::command_table()) names.emplace_back(entry.name);
  return names;
}

std::vector<std::string> fixture_names() {
  std::ifstream in(testing::fixture_path("command_names.txt"));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

// The command names that a page source calls: callCommand<...>('name' and invoke('name'.
std::set<std::string> names_called_in(const std::filesystem::path& source) {
  const std::string text = testing::read_file(source);
  std::set<std::string> names;
  static const std::regex call(R"((?:(?:callCommand|tryCommand)<[^(]*>|invoke)\(\s*'([a-z_]+)')");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator();
       ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(CommandTable, HoldsExactlyTheThirtyFourNames) {
  const auto names = table_names();
  EXPECT_EQ(names, fixture_names());
  EXPECT_EQ(names.size(), 34u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(CommandTable, CoversEveryCommandThePagesCall) {
  const std::filesystem::path ui = std::filesystem::path(SENTREL_SOURCE_DIR) / "ui";
  std::set<std::string> called = names_called_in(ui / "src" / "bridge" / "commandApi.ts");
  ASSERT_GE(called.size(), 30u) << "the page command list moved?";
  for (const auto& name : names_called_in(ui / "overlay" / "overlay-script.ts")) {
    called.insert(name);
  }
  const auto names = table_names();
  const std::set<std::string> table(names.begin(), names.end());
  for (const auto& name : called) EXPECT_TRUE(table.count(name)) << name << " is not routed";
  std::set<std::string> never_called;
  for (const auto& name : table) {
    if (!called.count(name)) never_called.insert(name);
  }
  // Sign-in reaches the back end through sign-in links, never through a page.
  EXPECT_EQ(never_called, (std::set<std::string>{"sentrel_set_auth"}));
}

class RoutingTest : public testing::CommandTest {};

TEST_F(RoutingTest, OnlyExactNamesRoute) {
  for (const char* name : {"Sentrel_status", "sentrel_status ", " sentrel_status", "SENTREL_STATUS",
                           "sentrel_machine_check", "sentrel_", "", "sentrel_status\n"}) {
    bool answered = false;
    platform::CommandCall call{name, json::object(), "main",
                               [&](Result<std::string>) { answered = true; }};
    EXPECT_FALSE(dispatch_command(app_, std::move(call))) << "'" << name << "'";
    EXPECT_FALSE(answered);
  }
  EXPECT_TRUE(invoke(app_, "machine_check").answered);
  EXPECT_TRUE(invoke(app_, "sentrel_status").answered);
}

TEST_F(RoutingTest, EveryNameRoutesToItsOwnTask) {
  // A runtime that only queues tasks: routing returns before any handler runs.
  struct QueueRuntime final : platform::Runtime {
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void spawn_blocking(std::function<void()>) override {}
    std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds,
                                                 std::function<void()>) override {
      return std::make_shared<testing::InertTimer>();
    }
    std::vector<std::function<void()>> tasks;
  };
  auto queue = std::make_unique<QueueRuntime>();
  QueueRuntime& tasks = *queue;
  app_.runtime_ = std::move(queue);
  int answers = 0;
  for (const auto& name : fixture_names()) {
    platform::CommandCall call{name, json::object(), "main",
                               [&](Result<std::string>) { ++answers; }};
    EXPECT_TRUE(dispatch_command(app_, std::move(call))) << name;
  }
  EXPECT_EQ(tasks.tasks.size(), 34u);
  EXPECT_EQ(answers, 0);
  tasks.tasks.clear();  // dropped unrun: nothing may have happened
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(RoutingTest, MainOnlyCommandsRefuseOtherWindowsAndChangeNothing) {
  sign_in("tok-1", "ana@example.com", "Ana");
  const json settings = json::parse(
      R"({"interval_ms":5000,"sensitivity":"high","persona":"crypto",)"
      R"("proxy_url":"https://api.norva.example","redact_pii":false,"clipboard_guard":false,)"
      R"("voice_alerts":false,"paused":true,"openrouter_key":"k","vision_model":"m"})");
  struct Case {
    const char* name;
    json args;
  };
  const Case cases[] = {
      {"sentrel_get_auth", json::object()},
      {"sentrel_set_auth", json{{"token", "t2"}, {"email", "b@c.d"}, {"name", "B"}}},
      {"sentrel_sign_out", json::object()},
      {"sentrel_set_settings", json{{"settings", settings}}},
  };
  for (const auto& c : cases) {
    for (const char* window : {"quickask", "overlay", "Main", ""}) {
      SCOPED_TRACE(std::string(c.name) + " from '" + window + "'");
      json args = c.args;
      args["window"] = "main";  // a page cannot lend itself the main window's rights
      const auto outcome = invoke(app_, c.name, args, window);
      ASSERT_TRUE(outcome.answered);
      EXPECT_EQ(outcome.reply.error(),
                "command not permitted from window '" + std::string(window) + "'");
    }
  }
  EXPECT_TRUE(app_.events().empty());
  EXPECT_EQ(app_.keychain_->peek("bearer-token"), "tok-1");
  EXPECT_EQ(app_.keychain_->peek("account-email"), "ana@example.com");
  EXPECT_FALSE(std::filesystem::exists(home_.data_dir() / "settings.json"));

  // Every other command serves every window.
  EXPECT_TRUE(invoke(app_, "sentrel_get_settings", json::object(), "quickask").reply);
  EXPECT_TRUE(invoke(app_, "sentrel_status", json::object(), "overlay").reply);
  // And the main window is served.
  EXPECT_EQ(invoke(app_, "sentrel_get_auth").result(),
            json::parse(R"({"signed_in":true,"email":"ana@example.com","name":"Ana"})"));
}

TEST_F(RoutingTest, ArgumentsAreReadBeforeTheWindowRuleAndTheHandler) {
  // A missing argument is reported even from a refused window.
  const auto refused = invoke(app_, "sentrel_set_auth", json{{"token", "t"}}, "quickask");
  EXPECT_EQ(refused.reply.error(),
            "invalid args `email` for command `sentrel_set_auth`: missing required key");

  struct Case {
    const char* name;
    json args;
    const char* key;
  };
  const Case cases[] = {
      {"sentrel_start", json{{"interval_ms", -1}}, "interval_ms"},
      {"sentrel_start", json{{"interval_ms", 2000.5}}, "interval_ms"},
      {"sentrel_start", json{{"interval_ms", "5000"}}, "interval_ms"},
      {"sentrel_start", json::object(), "interval_ms"},
      {"sentrel_snooze", json{{"duration_ms", nullptr}}, "duration_ms"},
      {"sentrel_get_alerts", json{{"limit", 4294967296}}, "limit"},
      {"sentrel_get_alerts", json{{"limit", -5}}, "limit"},
      {"sentrel_report_false_positive", json{{"id", 5}}, "id"},
      {"sentrel_chat_delete", json::object(), "session_id"},
      {"sentrel_chat_load", json{{"session_id", 5}}, "session_id"},
      {"sentrel_chat_send", json{{"stream_id", "s"}}, "messages"},
      {"sentrel_chat_send",
       json{{"stream_id", "s"}, {"messages", nullptr}, {"attach_screen", "yes"}}, "attach_screen"},
      {"sentrel_quickask_ask", json{{"stream_id", "s"}}, "question"},
      {"sentrel_check_permission", json{{"kind", nullptr}}, "kind"},
      {"sentrel_open_system_settings", json::object(), "pane"},
      {"sentrel_set_settings", json{{"settings", json::object()}}, "settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args.dump());
    const auto outcome = invoke(app_, c.name, c.args);
    ASSERT_TRUE(outcome.answered);
    ASSERT_FALSE(outcome.reply);
    EXPECT_EQ(outcome.reply.error().rfind(
                  "invalid args `" + std::string(c.key) + "` for command `" + c.name + "`: ", 0),
              0u)
        << outcome.reply.error();
  }
  // None of the handlers ran.
  EXPECT_TRUE(app_.events().empty());
  EXPECT_FALSE(app_.state()->protection_on.load());
  EXPECT_EQ(store_->chat_sessions()->size(), 0u);
}

TEST_F(RoutingTest, StoreFailuresRejectWithTheStoreTextAndDoNothingElse) {
  std::filesystem::create_directories(home_.path() / "Downloads");
  store::AppStoreTestAccess::poison(*store_);
  const std::string poisoned = std::string("lock: ") + kPoisonedLockText;
  struct Case {
    const char* name;
    json args;
  };
  const Case cases[] = {
      {"sentrel_get_alerts", json{{"limit", 5}}},
      {"sentrel_export_alerts", json::object()},
      {"sentrel_get_egress_log", json::object()},
      {"sentrel_chat_sessions", json::object()},
      {"sentrel_chat_new", json::object()},
      {"sentrel_chat_load", json::object()},
      {"sentrel_chat_clear", json{{"session_id", "s"}}},
      {"sentrel_chat_delete", json{{"session_id", "s"}}},
      {"sentrel_chat_send", json{{"stream_id", "s"}, {"messages", json::array()}}},
      {"sentrel_get_supplychain", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(invoke(app_, c.name, c.args).reply.error(), poisoned);
  }
  // No export file, and no chat answer for a session that could not be chosen.
  EXPECT_TRUE(std::filesystem::is_empty(home_.path() / "Downloads"));
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(RoutingTest, TwoCallsOfTheSameCommandRunSideBySide) {
  // Each fdesetup waits (up to five seconds) until both have started: the calls only see
  // each other when neither waited for the other.
  testing::FakeTools tools;
  const std::string marks = (tools.dir() / "started").string();
  tools.add("fdesetup", "mkdir -p '" + marks + "'; touch '" + marks +
                            "'/$$; n=0; "
                            "while [ $(ls '" +
                            marks +
                            "' | wc -l) -lt 2 ] && [ $n -lt 50 ]; do "
                            "sleep 0.1; n=$((n+1)); done; "
                            "if [ $n -lt 50 ]; then echo together; else echo alone; fi");
  auto first = std::async(std::launch::async, [&] { return invoke(app_, "machine_check"); });
  auto second = std::async(std::launch::async, [&] { return invoke(app_, "machine_check"); });
  for (auto* outcome : {&first, &second}) {
    const auto answer = outcome->get();
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.result()["checks"][0]["value"], "together");
  }
}

}  // namespace
}  // namespace sentrel
