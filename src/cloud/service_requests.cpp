#include "cloud/service_requests.h"

#include "cloud/http_client.h"
#include "cloud/service_access.h"
#include "util/json_read.h"
#include "util/json_writer.h"

namespace sentrel::analyze {

namespace {
constexpr const char* kJson = "application/json";
}  // namespace

Result<std::string> refresh_token(std::string_view base, std::string_view token) {
  if (!auth::is_allowed_proxy(base)) return fail("proxy_url not allowed");
  http::Request request = service_request("POST", base, "/api/extension/refresh");
  request.headers = {{"Authorization", bearer(token)}, {"Content-Type", kJson}};
  request.body = "{}";
  auto answer = http::send(request);
  if (!answer) return fail("refresh request failed: " + answer.error());
  if (answer->status() >= 400) return fail("refresh failed: " + std::to_string(answer->status()));
  const auto body = answer->read_body();
  if (!body) return fail("read body: " + body.error());
  const auto value = parse_json(*body);
  if (!value) return fail("json: " + value.error());
  if (auto fresh = json::string_member(*value, "token")) return std::move(*fresh);
  return fail("refresh returned no token");
}

Result<std::string> fetch_exposure_catalog(std::string_view base, std::string_view token) {
  if (!auth::is_allowed_proxy(base)) return fail("proxy_url not allowed");
  http::Request request = service_request("GET", base, "/api/sentrel/exposure-catalog");
  if (!token.empty()) request.headers.push_back({"Authorization", bearer(token)});
  auto answer = http::send(request);
  if (!answer) return fail("catalog request failed: " + answer.error());
  if (answer->status() >= 400) {
    return fail("catalog fetch failed: " + std::to_string(answer->status()));
  }
  auto body = answer->read_body();
  if (!body) return fail("read body: " + body.error());
  return std::move(*body);
}

}  // namespace sentrel::analyze

namespace sentrel::commands {

void report_false_positive_job(std::string_view base, std::string_view token,
                               std::string_view alert_id) {
  if (!auth::is_allowed_proxy(base) || token.empty()) return;
  json::Writer body;
  body.begin_object().key("id").value(alert_id).end_object();
  http::Request request = analyze::service_request("POST", base, "/api/extension/false-positive");
  request.headers = {{"Authorization", analyze::bearer(token)},
                     {"Content-Type", "application/json"}};
  request.body = body.take();
  // The service's answer carries nothing the application uses.
  (void)http::send(request);
}

}  // namespace sentrel::commands
