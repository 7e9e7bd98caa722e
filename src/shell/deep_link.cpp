#include "shell/deep_link.h"

#include <nlohmann/json.hpp>

#include "cloud/account.h"
#include "cloud/http_client.h"
#include "cloud/service_access.h"
#include "cloud/service_requests.h"
#include "commands/settings_commands.h"
#include "shell/sign_in_link.h"
#include "shell/url.h"
#include "store/settings.h"
#include "util/json_writer.h"

namespace sentrel::lib {

namespace {

struct VerifiedAccount {
  std::string email;
  std::string name;
};

// Asks the service whom the token belongs to. The error texts stay inside: the user only
// ever sees the verification reason.
Result<VerifiedAccount> verify_token(std::string_view base, const std::string& token,
                                     const std::string& link_name) {
  if (!auth::is_allowed_proxy(base)) return fail("proxy_url not allowed");
  http::Request request = analyze::service_request("GET", base, "/api/auth/whoami");
  request.headers = {{"Authorization", analyze::bearer(token)}};
  auto answer = http::send(request);
  if (!answer) return fail("whoami request failed: " + answer.error());
  if (answer->status() >= 400) return fail("whoami failed: " + std::to_string(answer->status()));
  const auto body = answer->read_body();
  if (!body) return fail("read body: " + body.error());
  const auto value = analyze::parse_json(*body);
  if (!value) return fail("json: " + value.error());
  const auto text_member = [&](const char* key) -> std::string {
    if (!value->is_object()) return {};
    const auto it = value->find(key);
    return it != value->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  VerifiedAccount account{text_member("email"), text_member("name")};
  if (account.email.empty()) return fail("whoami returned no email");
  if (account.name.empty()) account.name = link_name;
  return account;
}

// Equal with ASCII letters folded to lower case; other bytes compare exactly.
bool same_email(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

void emit_auth_error(platform::AppHandle& app, std::string_view reason) {
  json::Writer payload;
  payload.begin_object().key("reason").value(reason).end_object();
  app.emit("sentrel:auth-error", payload.str());
}

void handle_deep_link(platform::AppHandle& app, std::string_view link) {
  const auto parsed = parse_sign_in_link(link);
  if (!parsed) return;
  if (parsed->token.empty()) {
    emit_auth_error(app, kMissingTokenReason);
    return;
  }
  // Failures end inside the job; a job that ends abnormally is only reported on stderr.
  app.runtime().spawn_blocking(
      [&app, token = parsed->token, email = parsed->email, name = parsed->name] {
        finish_deep_link_auth(app, token, email, name);
      });
}

void on_deep_link_urls(platform::AppHandle& app, std::string_view payload) {
  const auto value = nlohmann::json::parse(payload, nullptr, false);
  if (!value.is_array()) return;
  std::vector<std::string> links;
  for (const auto& element : value) {
    if (!element.is_string()) return;
    auto serialized = normalize_url(element.get<std::string>());
    if (!serialized) return;
    links.push_back(std::move(*serialized));
  }
  for (const auto& link : links) handle_deep_link(app, link);
}

void finish_deep_link_auth(platform::AppHandle& app, const std::string& token,
                           const std::string& /*email*/, const std::string& name) {
  // The link's e-mail is read but not trusted: the service's answer is authoritative.
  const auto settings = store::load_settings(app.keychain());
  const std::string& base = settings.proxy_url;
  const auto account = verify_token(base, token, name);
  if (!account) {
    emit_auth_error(app, kUnverifiedReason);
    return;
  }
  const auto stored = auth::load_auth(app.keychain());
  if (!stored.token.empty() && !stored.email.empty() && !same_email(stored.email, account->email)) {
    emit_auth_error(app, kOtherAccountReason);
    return;
  }
  // A failed refresh is no failure: the link's own token is kept.
  const auto refreshed = analyze::refresh_token(base, token);
  const std::string& keep = refreshed ? *refreshed : token;
  const auto saved = commands::set_auth_inner(app, keep, account->email, account->name);
  if (!saved) emit_auth_error(app, std::string(kStoreFailedPrefix) + saved.error());
}

}  // namespace sentrel::lib
