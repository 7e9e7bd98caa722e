#include "cloud/frame_analysis.h"

#include "cloud/http_client.h"
#include "cloud/model_answer.h"
#include "cloud/service_access.h"
#include "store/egress_log.h"
#include "store/settings.h"
#include "util/build_config.h"
#include "util/json_writer.h"

namespace sentrel::analyze {

namespace {

std::string request_body(std::string_view frame_data_url, std::string_view persona,
                         std::string_view app_name) {
  json::Writer body;
  body.begin_object();
  body.key("context").begin_object().key("active_app").value(app_name).end_object();
  body.key("persona").value(persona);
  body.key("screenshot").value(frame_data_url);
  body.end_object();
  return body.take();
}

}  // namespace

AnalyzeOutcome analyze_via_proxy_typed(platform::AppHandle& app, std::string_view base,
                                       std::string_view token, std::string_view frame_data_url,
                                       std::string_view persona, std::string_view app_name) {
  if (!auth::is_allowed_proxy(base)) {
    return Failed{"proxy_url not allowed: " + std::string(base) + " (must be " +
                  build::kServiceDomain + ")"};
  }
  http::Request request = service_request("POST", base, "/api/sentrel/analyze");
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", bearer(token)}};
  request.body = request_body(frame_data_url, persona, app_name);
  const std::uint64_t body_bytes = request.body->size();
  auto answer = http::send(request);
  egress_log::record_egress(app, request.url, body_bytes, store::kDefaultVisionModel);

  if (!answer) return Failed{"proxy request failed: " + answer.error()};
  const int status = answer->status();
  if (status == 401) return Unauthorized{};
  if (status == 429) return RateLimited{auth::parse_reset_at(answer->read_body().value_or(""))};
  if (status >= 400) {
    return Failed{http::failed_answer_text("proxy", *answer)};
  }
  const auto body = answer->read_body();
  if (!body) return Failed{"read body: " + body.error()};
  auto value = parse_loose_json(*body);
  if (!value) return Failed{value.error()};
  return value_to_verdict(*value, store::kDefaultVisionModel);
}

}  // namespace sentrel::analyze
