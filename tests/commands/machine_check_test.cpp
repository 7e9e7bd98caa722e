#include "commands/machine_check.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_test_support.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "platform/posix/posix_process_runner.h"

namespace sentrel {
namespace {

using testing::FakeClock;
using testing::FakeTools;
using testing::print_exactly;

// What each of the six tools prints (standard output only).
struct ToolAnswers {
  std::string filevault = "FileVault is On.";
  std::string firewall = "2";
  std::string sip = "System Integrity Protection status: enabled.";
  std::string gatekeeper = "assessments enabled";
  std::string remote_login = "Remote Login: Off";
  std::string auto_updates = "1";
};

class MachineCheckTest : public ::testing::Test {
 protected:
  void install(const ToolAnswers& answers) {
    tools_.add("fdesetup", print_exactly(answers.filevault));
    tools_.add("defaults", "if [ \"$2\" = /Library/Preferences/com.apple.alf ]; then " +
                               print_exactly(answers.firewall) + "; else " +
                               print_exactly(answers.auto_updates) + "; fi");
    tools_.add("csrutil", print_exactly(answers.sip));
    tools_.add("spctl", print_exactly(answers.gatekeeper));
    tools_.add("systemsetup", print_exactly(answers.remote_login));
  }

  commands::MachineCheckResult run() { return commands::machine_check(runner_, clock_); }

  static const commands::SecurityCheck& check(const commands::MachineCheckResult& result,
                                              const std::string& id) {
    for (const auto& c : result.checks) {
      if (c.id == id) return c;
    }
    throw std::runtime_error("no check " + id);
  }

  FakeTools tools_;
  platform::PosixProcessRunner runner_;
  FakeClock clock_{1'700'000'123'999};
};

TEST_F(MachineCheckTest, AllPassingScoresFullMarksWithTheExactRecord) {
  install({});
  const auto result = run();
  EXPECT_EQ(result.score, 100);
  EXPECT_EQ(result.summary, "Excellent security posture.");
  EXPECT_EQ(result.checked_at, 1'700'000'123u);  // seconds, remainder dropped

  const auto json = nlohmann::json::parse(commands::to_json(result));
  std::vector<std::string> ids;
  for (const auto& c : json["checks"]) ids.push_back(c["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"filevault", "firewall", "sip", "gatekeeper",
                                           "remote_login", "auto_updates"}));
  EXPECT_EQ(commands::to_json(result.checks[1]),
            R"({"id":"firewall","name":"Application Firewall","description":"Controls incoming )"
            R"(network connections.","status":"pass","value":"globalstate=2","recommendation":)"
            R"("Firewall on with stealth mode.","weight":20})");
  EXPECT_EQ(commands::to_json(result).substr(0, 20), R"({"score":100,"checks)");
  EXPECT_NE(commands::to_json(result).find(R"("summary":"Excellent security posture.",)"
                                           R"("checked_at":1700000123})"),
            std::string::npos);
  EXPECT_EQ(check(result, "remote_login").recommendation, "SSH disabled — reduced attack surface.");
  EXPECT_EQ(check(result, "filevault").value, "FileVault is On.");

  // The exact command lines, in order.
  EXPECT_EQ(tools_.calls("fdesetup"), (std::vector<std::vector<std::string>>{{"status"}}));
  EXPECT_EQ(
      tools_.calls("defaults"),
      (std::vector<std::vector<std::string>>{
          {"read", "/Library/Preferences/com.apple.alf", "globalstate"},
          {"read", "/Library/Preferences/com.apple.SoftwareUpdate", "AutomaticCheckEnabled"}}));
  EXPECT_EQ(tools_.calls("csrutil"), (std::vector<std::vector<std::string>>{{"status"}}));
  EXPECT_EQ(tools_.calls("spctl"), (std::vector<std::vector<std::string>>{{"--status"}}));
  EXPECT_EQ(tools_.calls("systemsetup"),
            (std::vector<std::vector<std::string>>{{"-getremotelogin"}}));
}

TEST_F(MachineCheckTest, ScoresAndSummariesFollowTheGrades) {
  struct Case {
    const char* label;
    ToolAnswers answers;
    int score;
    const char* summary;
  };
  ToolAnswers firewall_warn;
  firewall_warn.firewall = "1";
  ToolAnswers filevault_off;
  filevault_off.filevault = "FileVault is Off.";
  ToolAnswers fair;
  fair.filevault = "FileVault is Off.";
  fair.remote_login = "Remote Login: On";
  fair.auto_updates = "0";
  fair.firewall = "0";
  ToolAnswers poor;
  poor.filevault = "Off";
  poor.sip = "System Integrity Protection status: disabled.";
  const Case cases[] = {
      {"firewall warn alone", firewall_warn, 90, "Excellent security posture."},
      {"filevault off alone", filevault_off, 75, "Good — a few improvements possible."},
      {"several", fair, 45, "Poor — critical controls disabled."},
      {"critical off", poor, 55, "Fair — several controls need attention."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    install(c.answers);
    const auto result = run();
    EXPECT_EQ(result.score, c.score);
    EXPECT_EQ(result.summary, c.summary);
  }
  EXPECT_EQ(commands::summary_for(89), "Good — a few improvements possible.");
  EXPECT_EQ(commands::summary_for(70), "Good — a few improvements possible.");
  EXPECT_EQ(commands::summary_for(69), "Fair — several controls need attention.");
  EXPECT_EQ(commands::summary_for(49), "Poor — critical controls disabled.");
}

TEST_F(MachineCheckTest, NoToolAtAllGradesTheErrorTexts) {
  // Only the empty fake folder on PATH: nothing can be started.
  testing::ScopedEnv path("PATH", tools_.dir().string());
  const auto result = run();
  EXPECT_EQ(result.score, 15);
  EXPECT_EQ(result.summary, "Poor — critical controls disabled.");
  EXPECT_EQ(check(result, "filevault").status, "fail");
  EXPECT_EQ(check(result, "firewall").status, "fail");
  EXPECT_EQ(check(result, "firewall").value, "globalstate=0");
  EXPECT_EQ(check(result, "sip").status, "fail");
  EXPECT_EQ(check(result, "gatekeeper").status, "fail");
  EXPECT_EQ(check(result, "gatekeeper").recommendation, "Re-enable: sudo spctl --master-enable");
  EXPECT_EQ(check(result, "remote_login").status, "pass");
  EXPECT_EQ(check(result, "auto_updates").status, "warn");
  EXPECT_EQ(check(result, "auto_updates").recommendation,
            "Enable auto updates in System Settings.");
  EXPECT_EQ(check(result, "sip").value.rfind("command error: ", 0), 0u);
}

TEST(ReadGlobalstate, ReadsOnlyAnUnsigned8BitDecimal) {
  const std::pair<const char*, int> cases[] = {
      {"2", 2},   {"+2", 2},  {"02", 2}, {"1", 1},   {"255", 255},
      {"256", 0}, {"-2", 0},  {"", 0},   {"+", 0},   {"2\n3", 0},
      {" 2", 0},  {"2.0", 0}, {"٢", 0},  {"0x2", 0}, {"00000000000000000002", 2},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(commands::read_globalstate(text), expected) << "'" << text << "'";
  }
}

TEST_F(MachineCheckTest, FirewallAndAutoUpdateAnswers) {
  struct Case {
    std::string firewall;
    const char* status;
    const char* value;
  };
  const Case firewall_cases[] = {
      {"+2", "pass", "globalstate=2"},   {"02\n", "pass", "globalstate=2"},
      {"1", "warn", "globalstate=1"},    {"256", "fail", "globalstate=0"},
      {"-1", "fail", "globalstate=0"},   {"", "fail", "globalstate=0"},
      {"2\n2", "fail", "globalstate=0"},
  };
  for (const auto& c : firewall_cases) {
    SCOPED_TRACE(c.firewall);
    ToolAnswers answers;
    answers.firewall = c.firewall;
    install(answers);
    const auto firewall = check(run(), "firewall");
    EXPECT_EQ(firewall.status, c.status);
    EXPECT_EQ(firewall.value, c.value);
  }
  const std::pair<std::string, const char*> update_cases[] = {
      {" 1 ", "pass"}, {"1\n", "pass"}, {"true", "warn"}, {"0", "warn"}, {"11", "warn"}};
  for (const auto& [text, status] : update_cases) {
    SCOPED_TRACE(text);
    ToolAnswers answers;
    answers.auto_updates = text;
    install(answers);
    EXPECT_EQ(check(run(), "auto_updates").status, status);
  }
}

TEST_F(MachineCheckTest, ValuesAreCutTo80CharactersExceptAutoUpdates) {
  std::string long_text;
  for (int i = 0; i < 100; ++i) long_text += "é";  // two bytes each
  ToolAnswers answers;
  answers.filevault = long_text;
  answers.remote_login = "Remote Login: " + long_text;
  answers.auto_updates = long_text;
  install(answers);
  const auto result = run();
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "é";
  EXPECT_EQ(check(result, "filevault").value, eighty);
  EXPECT_EQ(check(result, "remote_login").value.size(), std::string("Remote Login: ").size() + 132);
  EXPECT_EQ(check(result, "auto_updates").value, long_text);
}

TEST_F(MachineCheckTest, AnErrorOnlyToolGivesAValueStartingWithALineFeed) {
  install({});
  tools_.add("csrutil", "echo 'csrutil: enabled? unknown' >&2; exit 1");
  const auto sip = check(run(), "sip");
  EXPECT_EQ(sip.value, "\ncsrutil: enabled? unknown");
  EXPECT_EQ(sip.status, "pass");  // graded on its text, whatever the exit status
}

TEST(RunCommand, JoinsTrimmedStreamsAndReportsTheExitStatus) {
  FakeTools tools;
  platform::PosixProcessRunner runner;
  tools.add("both", "printf '  out\\n\\n'; printf '\\t err \\n' >&2; exit 3");
  tools.add("quiet", "exit 0");
  tools.add("bad-bytes", "printf 'a\\377b'");
  const auto both = commands::run_command(runner, "both", {});
  EXPECT_FALSE(both.success);
  EXPECT_EQ(both.text, "out\nerr");
  const auto quiet = commands::run_command(runner, "quiet", {});
  EXPECT_TRUE(quiet.success);
  EXPECT_EQ(quiet.text, "");
  EXPECT_EQ(commands::run_command(runner, "bad-bytes", {}).text,
            "a\xEF\xBF\xBD"
            "b");
  const auto missing = commands::run_command(runner, "sentrel-no-such-tool", {});
  EXPECT_FALSE(missing.success);
  EXPECT_EQ(missing.text.rfind("command error: ", 0), 0u);
  EXPECT_GT(missing.text.size(), std::string("command error: ").size());
}

}  // namespace
}  // namespace sentrel
