#include "commands/command_table.h"

#include <array>
#include <utility>

#include "commands/alert_commands.h"
#include "commands/chat_commands.h"
#include "commands/handler_support.h"
#include "commands/machine_check.h"
#include "commands/permission_commands.h"
#include "commands/protection_commands.h"
#include "commands/quickask.h"
#include "commands/scan_commands.h"
#include "commands/settings_commands.h"
#include "engine/app_state.h"
#include "engine/protection_state.h"
#include "engine/status.h"

namespace sentrel {
namespace commands {

namespace {

using platform::AppHandle;

// JSON text of each kind of result.
std::string encode(const std::string& text) {
  return json_string(text);
}
std::string encode(const store::SentrelSettings& settings) {
  return store::to_json(settings);
}
std::string encode(const MachineCheckResult& result) {
  return to_json(result);
}
template <class Record>
auto encode(const Record& record) -> decltype(store::to_json(record)) {
  return store::to_json(record);
}
template <class Record>
std::string encode(const std::optional<Record>& record) {
  return record ? encode(*record) : std::string("null");
}

template <class T>
Reply reply(Result<T> outcome) {
  if (!outcome) return fail(outcome.error());
  return encode(*outcome);
}

Reply reply(Status outcome) {
  if (!outcome) return fail(outcome.error());
  return answer_null();
}

template <class T>
Reply reply_value(const T& value) {
  return encode(value);
}

// The bound handler of a command that answers at once, ready to run once the window rule
// has passed.
template <class Fn>
Result<BoundHandler> handler(Fn run) {
  return BoundHandler(
      [run = std::move(run)](const Responder& responder) { responder.answer(run()); });
}

// The bound handler of a command that waits for work elsewhere: `start` begins it and
// hands its outcome, a T, to the completion it is given, which answers the call.
template <class T, class Start>
Result<BoundHandler> awaiting(Start start) {
  return BoundHandler([start = std::move(start)](const Responder& responder) {
    start(platform::Completion<T>(
        [responder](Result<T> outcome) { responder.answer(reply(std::move(outcome))); }));
  });
}

// clang-format off
const std::array<CommandEntry, 34> kCommands{{
    // Protection control.
    {"sentrel_start", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto interval = args.u64("interval_ms");
       if (!interval) return fail(interval.error());
       return awaiting<store::SentrelStatus>(
           [&app, ms = *interval](auto done) { start_protection(app, ms, std::move(done)); });
     }},
    {"sentrel_stop", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(stop_protection(app)); });
     }},
    {"sentrel_snooze", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto duration = args.u64("duration_ms");
       if (!duration) return fail(duration.error());
       return handler([&app, ms = *duration] { return reply_value(snooze(app, ms)); });
     }},
    {"sentrel_status", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply_value(build_status(*app.state(), app.keychain())); });
     }},
    {"sentrel_get_thoughts", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply_value(engine::recent_thoughts(*app.state())); });
     }},
    {"sentrel_check_now", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return awaiting<store::Verdict>([&app](auto done) { check_now(app, std::move(done)); });
     }},
    {"sentrel_capture_once", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return awaiting<std::optional<store::Verdict>>(
           [&app](auto done) { capture_once(app, std::move(done)); });
     }},

    // Alerts and the egress log.
    {"sentrel_get_alerts", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto limit = args.u32("limit");
       if (!limit) return fail(limit.error());
       return handler([&app, limit = *limit] { return reply(get_alerts(app, limit)); });
     }},
    {"sentrel_export_alerts", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto filter = args.optional_value("filter");
       if (!filter) return fail(filter.error());
       return handler([&app, filter = *filter] { return reply(export_alerts(app, filter)); });
     }},
    {"sentrel_get_egress_log", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(get_egress_log(app)); });
     }},
    {"sentrel_report_false_positive", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto id = args.text("id");
       if (!id) return fail(id.error());
       return handler([&app, id = *id] {
         report_false_positive(app, id);
         return answer_null();
       });
     }},

    // Settings and sign-in.
    {"sentrel_get_settings", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply_value(get_settings(app)); });
     }},
    {"sentrel_set_settings", WindowRule::kMainOnly,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto settings = args.settings("settings");
       if (!settings) return fail(settings.error());
       return handler([&app, settings = *settings] { return reply(set_settings(app, settings)); });
     }},
    {"sentrel_get_auth", WindowRule::kMainOnly,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply_value(get_auth(app)); });
     }},
    {"sentrel_set_auth", WindowRule::kMainOnly,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto token = args.text("token");
       if (!token) return fail(token.error());
       auto email = args.text("email");
       if (!email) return fail(email.error());
       auto name = args.text("name");
       if (!name) return fail(name.error());
       return handler([&app, token = *token, email = *email, name = *name] {
         return reply(set_auth_inner(app, token, email, name));
       });
     }},
    {"sentrel_sign_out", WindowRule::kMainOnly,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply_value(sign_out(app)); });
     }},

    // Chat and quick ask.
    {"sentrel_chat_sessions", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(chat_sessions(app)); });
     }},
    {"sentrel_chat_new", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(chat_new(app)); });
     }},
    {"sentrel_chat_load", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto session = args.optional_text("session_id");
       if (!session) return fail(session.error());
       return handler([&app, session = *session] { return reply(chat_load(app, session)); });
     }},
    {"sentrel_chat_clear", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto session = args.optional_text("session_id");
       if (!session) return fail(session.error());
       return handler([&app, session = *session] { return reply(chat_clear(app, session)); });
     }},
    {"sentrel_chat_delete", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto session = args.text("session_id");
       if (!session) return fail(session.error());
       return handler([&app, session = *session] { return reply(chat_delete(app, session)); });
     }},
    {"sentrel_chat_send", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto stream_id = args.text("stream_id");
       if (!stream_id) return fail(stream_id.error());
       auto messages = args.value("messages");
       if (!messages) return fail(messages.error());
       auto context = args.optional_value("context");
       if (!context) return fail(context.error());
       auto attach = args.optional_boolean("attach_screen");
       if (!attach) return fail(attach.error());
       auto session = args.optional_text("session_id");
       if (!session) return fail(session.error());
       ChatRequest request{*stream_id, *messages, *context, attach->value_or(false), *session};
       return awaiting<void>([&app, request = std::move(request)](auto done) {
         chat_send(app, request, std::move(done));
       });
     }},
    {"sentrel_quickask_ask", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto stream_id = args.text("stream_id");
       if (!stream_id) return fail(stream_id.error());
       auto question = args.text("question");
       if (!question) return fail(question.error());
       auto attach = args.optional_boolean("attach_screen");
       if (!attach) return fail(attach.error());
       return awaiting<void>([&app, stream_id = *stream_id, question = *question,
                              attach = attach->value_or(false)](auto done) {
         quickask_ask(app, stream_id, question, attach, std::move(done));
       });
     }},
    {"sentrel_quickask_toggle", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] {
         quickask::toggle(app);
         return answer_null();
       });
     }},

    // Network and supply chain.
    {"sentrel_get_network", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return awaiting<store::NetworkState>(
           [&app](auto done) { network_scan(app, std::move(done)); });
     }},
    {"sentrel_network_scan", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return awaiting<store::NetworkState>(
           [&app](auto done) { network_scan(app, std::move(done)); });
     }},
    {"sentrel_get_supplychain", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(get_supplychain(app)); });
     }},
    {"sentrel_supplychain_scan", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return awaiting<store::SupplyChainResult>(
           [&app](auto done) { supplychain_scan(app, std::move(done)); });
     }},

    // Machine check.
    {"machine_check", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       // The six tool runs wait on the blocking pool.
       return awaiting<MachineCheckResult>([&app](auto done) {
         run_task(app, [&app] { return machine_check(app.processes(), app.clock()); },
                  std::move(done));
       });
     }},

    // Permissions, overlay and relaunch.
    {"sentrel_check_permission", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto kind = args.text("kind");
       if (!kind) return fail(kind.error());
       return handler([&app, kind = *kind] { return reply(permissions::check_permission(app, kind)); });
     }},
    {"sentrel_request_permission", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto kind = args.text("kind");
       if (!kind) return fail(kind.error());
       return awaiting<std::string>([&app, kind = *kind](auto done) {
         permissions::request_permission(app, kind, std::move(done));
       });
     }},
    {"sentrel_open_system_settings", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader& args) -> Result<BoundHandler> {
       auto pane = args.text("pane");
       if (!pane) return fail(pane.error());
       return handler([&app, pane = *pane] {
         return reply(permissions::open_system_settings(app.processes(), pane));
       });
     }},
    {"sentrel_dismiss_overlay", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       return handler([&app] { return reply(dismiss_overlay(app)); });
     }},
    {"sentrel_relaunch", WindowRule::kAnyWindow,
     [](AppHandle& app, const ArgReader&) -> Result<BoundHandler> {
       // The process is replaced: the call is never answered.
       return BoundHandler([&app](const Responder& responder) {
         permissions::relaunch(app);
         responder.release();
       });
     }},
}};
// clang-format on

}  // namespace

std::span<const CommandEntry> command_table() {
  return kCommands;
}

}  // namespace commands

bool dispatch_command(platform::AppHandle& app, platform::CommandCall call) {
  return commands::dispatch_in(commands::command_table(), app, std::move(call));
}

}  // namespace sentrel
