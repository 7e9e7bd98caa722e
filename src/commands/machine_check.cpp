#include "commands/machine_check.h"

#include <algorithm>
#include <array>

#include "util/decimal.h"
#include "util/json_writer.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::commands {

CommandOutput run_command(platform::ProcessRunner& runner, const std::string& program,
                          const std::vector<std::string>& args) {
  auto output = runner.run(program, args);
  if (!output) return {false, "command error: " + output.error()};
  const std::string out = util::decode_lossy(output->out);
  const std::string err = util::decode_lossy(output->err);
  std::string text(util::trim(out));
  const std::string_view trimmed_err = util::trim(err);
  if (!trimmed_err.empty()) {
    text.push_back('\n');
    text.append(trimmed_err);
  }
  return {output->succeeded(), std::move(text)};
}

std::uint64_t unix_ms(platform::Clock& clock) {
  return clock.unix_ms();
}

std::uint8_t read_globalstate(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto number = util::parse_decimal(text);
  return number && *number <= 255 ? static_cast<std::uint8_t>(*number) : 0;
}

std::string_view summary_for(std::uint8_t score) {
  if (score >= 90) return "Excellent security posture.";
  if (score >= 70) return "Good — a few improvements possible.";
  if (score >= 50) return "Fair — several controls need attention.";
  return "Poor — critical controls disabled.";
}

namespace {

constexpr std::size_t kValueChars = 80;

enum class Grade { kPass, kWarn, kFail };

// One row of the check table: what to run, how to grade it and what each grade earns.
struct CheckRule {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::string_view program;
  std::array<std::string_view, 3> args;
  std::size_t arg_count;
  std::array<std::uint8_t, 3> points;  // pass, warn, fail
  std::array<std::string_view, 3> recommendations;
};

constexpr std::array<CheckRule, 6> kChecks{{
    {"filevault",
     "FileVault Disk Encryption",
     "Full-disk encryption protects data at rest.",
     "fdesetup",
     {"status"},
     1,
     {25, 0, 0},
     {"FileVault is active.", "", "Enable FileVault in System Settings."}},
    {"firewall",
     "Application Firewall",
     "Controls incoming network connections.",
     "defaults",
     {"read", "/Library/Preferences/com.apple.alf", "globalstate"},
     3,
     {20, 10, 0},
     {"Firewall on with stealth mode.", "Firewall on, stealth mode disabled.", "Firewall is off."}},
    {"sip",
     "System Integrity Protection",
     "Prevents modification of protected system files.",
     "csrutil",
     {"status"},
     1,
     {20, 0, 0},
     {"SIP is enabled.", "", "Re-enable SIP from Recovery Mode."}},
    {"gatekeeper",
     "Gatekeeper",
     "Ensures only trusted software runs.",
     "spctl",
     {"--status"},
     1,
     {15, 0, 0},
     {"Gatekeeper active.", "", "Re-enable: sudo spctl --master-enable"}},
    {"remote_login",
     "Remote Login (SSH)",
     "SSH access control.",
     "systemsetup",
     {"-getremotelogin"},
     1,
     {10, 5, 0},
     {"SSH disabled — reduced attack surface.", "SSH is ON. Disable if not needed.", ""}},
    {"auto_updates",
     "Automatic Software Updates",
     "Ensures security patches are received promptly.",
     "defaults",
     {"read", "/Library/Preferences/com.apple.SoftwareUpdate", "AutomaticCheckEnabled"},
     3,
     {10, 5, 0},
     {"Auto updates enabled.", "Enable auto updates in System Settings.", ""}},
}};

std::string first_chars(std::string_view text) {
  return std::string(util::take_chars(text, kValueChars));
}

// Grades one tool text by the check's rule; answers the grade and the shown value.
std::pair<Grade, std::string> grade(std::string_view id, const std::string& text) {
  const std::string lower = util::to_lower(text);
  const auto contains = [&](std::string_view needle) {
    return lower.find(needle) != std::string::npos;
  };
  if (id == "filevault") {
    return {contains("filevault is on") ? Grade::kPass : Grade::kFail, first_chars(text)};
  }
  if (id == "firewall") {
    const std::uint8_t state = read_globalstate(util::trim(text));
    const Grade g = state == 2 ? Grade::kPass : state == 1 ? Grade::kWarn : Grade::kFail;
    return {g, "globalstate=" + std::to_string(state)};
  }
  if (id == "sip" || id == "gatekeeper") {
    return {contains("enabled") ? Grade::kPass : Grade::kFail, first_chars(text)};
  }
  if (id == "remote_login") {
    return {contains(": on") ? Grade::kWarn : Grade::kPass, first_chars(text)};
  }
  const std::string_view trimmed = util::trim(text);
  return {trimmed == "1" ? Grade::kPass : Grade::kWarn, std::string(trimmed)};
}

std::string_view status_text(Grade g) {
  switch (g) {
    case Grade::kPass:
      return "pass";
    case Grade::kWarn:
      return "warn";
    case Grade::kFail:
      return "fail";
  }
  return "fail";
}

}  // namespace

MachineCheckResult machine_check(platform::ProcessRunner& runner, platform::Clock& clock) {
  MachineCheckResult result;
  unsigned score = 0;
  for (const auto& rule : kChecks) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < rule.arg_count; ++i) args.emplace_back(rule.args[i]);
    const CommandOutput output = run_command(runner, std::string(rule.program), args);
    auto [g, value] = grade(rule.id, output.text);
    const auto index = static_cast<std::size_t>(g);
    score += rule.points[index];
    result.checks.push_back({std::string(rule.id), std::string(rule.name),
                             std::string(rule.description), std::string(status_text(g)),
                             std::move(value), std::string(rule.recommendations[index]),
                             rule.points[0]});
  }
  result.score = static_cast<std::uint8_t>(std::min(score, 100U));
  result.summary = std::string(summary_for(result.score));
  result.checked_at = unix_ms(clock) / 1000;
  return result;
}

namespace {

void write_check(json::Writer& writer, const SecurityCheck& check) {
  writer.begin_object()
      .key("id")
      .value(check.id)
      .key("name")
      .value(check.name)
      .key("description")
      .value(check.description)
      .key("status")
      .value(check.status)
      .key("value")
      .value(check.value)
      .key("recommendation")
      .value(check.recommendation)
      .key("weight")
      .value(static_cast<std::uint64_t>(check.weight))
      .end_object();
}

}  // namespace

std::string to_json(const SecurityCheck& check) {
  json::Writer writer;
  write_check(writer, check);
  return writer.take();
}

std::string to_json(const MachineCheckResult& result) {
  json::Writer writer;
  writer.begin_object().key("score").value(static_cast<std::uint64_t>(result.score));
  writer.key("checks").begin_array();
  for (const auto& check : result.checks) write_check(writer, check);
  writer.end_array();
  writer.key("summary").value(result.summary).key("checked_at").value(result.checked_at);
  writer.end_object();
  return writer.take();
}

}  // namespace sentrel::commands
