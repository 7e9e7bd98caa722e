#include "cloud/chat_stream.h"

#include <utility>

#include "cloud/http_client.h"
#include "cloud/service_access.h"
#include "cloud/sse_line.h"
#include "store/egress_log.h"
#include "util/json_writer.h"

namespace sentrel::analyze {

namespace {

// The tools the assistant may mention; the service is told, nothing here runs them.
constexpr std::pair<const char*, const char*> kTools[] = {
    {"run_checkup",
     "Run the local macOS security hardening checkup (FileVault, firewall, SIP, Gatekeeper, "
     "etc.)."},
    {"run_network_scan",
     "Scan the local network for new devices, DNS resolver sanity, Wi-Fi security, and listening "
     "ports."},
    {"run_supply_chain_scan",
     "Inventory installed packages/extensions and match against the known-bad exposure catalog."},
    {"breach_lookup", "Look up whether an email/domain appears in known breaches (server-side)."},
    {"analyze_screen", "Capture and analyze the current screen for an attack in progress."},
};

std::string request_body(const nlohmann::json& messages,
                         const std::optional<nlohmann::json>& context) {
  json::Writer body;
  body.begin_object();
  body.key("context");
  if (context) {
    body.value(*context);
  } else {
    body.null();
  }
  body.key("messages").value(messages);
  body.key("stream").value(true);
  body.key("tools").begin_array();
  for (const auto& [name, description] : kTools) {
    body.begin_object().key("description").value(description).key("name").value(name).end_object();
  }
  body.end_array();
  body.end_object();
  return body.take();
}

void emit_delta(platform::AppHandle& app, std::string_view delta, std::string_view stream_id) {
  app.emit("sentrel:chat-delta", chat_delta_payload(delta, stream_id));
}

void emit_done(platform::AppHandle& app, std::string_view model, std::string_view stream_id) {
  app.emit("sentrel:chat-done", chat_done_payload(model, stream_id));
}

}  // namespace

std::string chat_delta_payload(std::string_view delta, std::string_view stream_id) {
  json::Writer writer;
  writer.begin_object().key("delta").value(delta).key("stream_id").value(stream_id).end_object();
  return writer.take();
}

std::string chat_done_payload(std::string_view model, std::string_view stream_id) {
  json::Writer writer;
  writer.begin_object().key("model").value(model).key("stream_id").value(stream_id).end_object();
  return writer.take();
}

Result<std::string> chat_stream(platform::AppHandle& app, std::string_view base,
                                std::string_view token, std::string_view stream_id,
                                const nlohmann::json& messages,
                                const std::optional<nlohmann::json>& context) {
  if (!auth::is_allowed_proxy(base)) return fail("proxy_url not allowed");
  if (token.empty()) return fail("sign in to use chat");

  http::Request request = service_request("POST", base, "/api/extension/chat?stream=1");
  request.stream = true;
  request.headers = {{"Authorization", bearer(token)},
                     {"Content-Type", "application/json"},
                     {"Accept", "text/event-stream"}};
  request.body = request_body(messages, context);
  egress_log::record_egress(app, request.url, request.body->size(), "chat");

  auto answer = http::send(request);
  if (!answer) return fail("chat request failed: " + answer.error());
  const int status = answer->status();
  if (status == 429) {
    const auto reset = auth::parse_reset_at(answer->read_body().value_or(""));
    emit_delta(app, kRateLimitNotice, stream_id);
    return fail("chat rate-limited (reset " +
                (reset ? "Some(" + std::to_string(*reset) + ")" : std::string("None")) + ")");
  }
  if (status >= 400) {
    return fail(http::failed_answer_text("chat", *answer));
  }

  const std::string model = answer->header("x-model").value_or("sonnet");
  std::string text;
  for (;;) {
    // A read failure (broken connection, a line that is not UTF-8) ends the answer.
    const auto line = answer->read_line();
    if (!line || !*line) break;
    const SseLine event = read_sse_line(**line);
    if (event.kind == SseLine::Kind::kDone) break;
    if (event.kind != SseLine::Kind::kPiece) continue;
    text += event.piece;
    emit_delta(app, event.piece, stream_id);
  }
  emit_done(app, model, stream_id);
  return text;
}

}  // namespace sentrel::analyze
