#include "platform/linux/bridge_router.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/call_message.h"
#include "shell/sign_in_link.h"
#include "util/json_writer.h"

namespace sentrel::desktop {

namespace {

const platform::WindowGrant* grant_of(const std::vector<platform::WindowGrant>& grants,
                                      const std::string& label) {
  for (const auto& grant : grants) {
    if (std::find(grant.windows.begin(), grant.windows.end(), label) != grant.windows.end()) {
      return &grant;
    }
  }
  return nullptr;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Whether the part of a mail link after "mailto:" carries nothing but its addresses and
// the fields subject, body, cc and bcc. Some mail clients honour more (an attachment
// named by its path), which a page could use to send the user's files away.
bool is_plain_mail_link(std::string_view rest) {
  const auto question = rest.find('?');
  if (question == std::string_view::npos) return true;
  std::string_view fields = rest.substr(question + 1);
  for (;;) {
    const auto amp = fields.find('&');
    const std::string_view field = fields.substr(0, amp);
    const auto equals = field.find('=');
    if (equals == std::string_view::npos) return false;
    // Mail clients decode a field's name and ignore its case.
    const std::string name = lower_ascii(lib::decode_link_value(field.substr(0, equals)));
    if (name != "subject" && name != "body" && name != "cc" && name != "bcc") return false;
    if (amp == std::string_view::npos) return true;
    fields.remove_prefix(amp + 1);
  }
}

}  // namespace

std::string ok_reply(std::string_view result_json) {
  std::string out = "{\"ok\":";
  out += result_json.empty() ? std::string_view("null") : result_json;
  out += "}";
  return out;
}

std::string error_reply(std::string_view text) {
  std::string out = "{\"error\":";
  json::append_escaped(out, text);
  out += "}";
  return out;
}

bool is_openable_url(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = lower_ascii(url.substr(0, colon));
  if (scheme == "mailto")
    return colon + 1 < url.size() && is_plain_mail_link(url.substr(colon + 1));
  if (scheme != "http" && scheme != "https") return false;
  // A web address has a host: "https://" followed by something.
  const std::string_view rest = url.substr(colon + 1);
  return rest.size() > 2 && rest.substr(0, 2) == "//";
}

void route_bridge_message(const std::vector<platform::WindowGrant>& grants,
                          const std::string& label, const std::string& message, BridgeAnswer answer,
                          const BridgeServices& services) {
  // Only the first answer counts, whoever gives it.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto once = [answer = std::move(answer), answered](std::string reply) {
    if (!answered->exchange(true)) answer(std::move(reply));
  };

  auto read = commands::read_call_message(message);
  if (!read) {
    once(error_reply(read.error().too_deep ? "bridge message " + read.error().text
                                           : std::string("malformed bridge message")));
    return;
  }
  nlohmann::json& request = read->fields;
  if (!request.is_object() || !request.contains("kind") || !request["kind"].is_string()) {
    once(error_reply("malformed bridge message"));
    return;
  }
  const std::string kind = request["kind"].get<std::string>();
  const platform::WindowGrant* grant = grant_of(grants, label);

  if (kind == "invoke") {
    if (!request.contains("cmd") || !request["cmd"].is_string()) {
      once(error_reply("malformed bridge message"));
      return;
    }
    platform::CommandCall call;
    call.name = request["cmd"].get<std::string>();
    call.args = request.contains("args") ? request["args"] : nlohmann::json::object();
    if (call.args.is_null()) call.args = nlohmann::json::object();
    if (!call.args.is_object()) {
      once(error_reply("arguments of command " + call.name + " must be an object"));
      return;
    }
    call.args_text = std::move(read->args_text);
    call.window = label;
    call.respond = [once](Result<std::string> result) {
      once(result ? ok_reply(*result) : error_reply(result.error()));
    };
    const std::string name = call.name;
    if (!services.dispatch || !services.dispatch(std::move(call))) {
      once(error_reply("command " + name + " not found"));
    }
    return;
  }

  if (kind == "open_url") {
    if (grant == nullptr || !grant->open_url) {
      once(error_reply("not allowed"));
      return;
    }
    if (!request.contains("url") || !request["url"].is_string()) {
      once(error_reply("malformed bridge message"));
      return;
    }
    const std::string url = request["url"].get<std::string>();
    if (!is_openable_url(url)) {
      once(error_reply("not allowed: only http, https and mailto links can be opened"));
      return;
    }
    const Status opened = services.open_url(url);
    once(opened ? ok_reply("null") : error_reply(opened.error()));
    return;
  }

  if (kind == "window") {
    if (grant == nullptr || !grant->window_control) {
      once(error_reply("not allowed"));
      return;
    }
    const std::string op =
        request.contains("op") && request["op"].is_string() ? request["op"].get<std::string>() : "";
    if (op != "show" && op != "hide" && op != "focus") {
      once(error_reply("malformed bridge message"));
      return;
    }
    const Status done = services.window_op(label, op);
    once(done ? ok_reply("null") : error_reply(done.error()));
    return;
  }

  once(error_reply("malformed bridge message"));
}

}  // namespace sentrel::desktop
