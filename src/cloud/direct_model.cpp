#include "cloud/direct_model.h"

#include <cstdlib>

#include "cloud/http_client.h"
#include "cloud/model_answer.h"
#include "cloud/service_access.h"
#include "store/settings.h"
#include "store/text_file.h"
#include "util/build_config.h"
#include "util/json_writer.h"
#include "util/text_lines.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::analyze {

namespace {

constexpr std::string_view kInstructionText =
    R"(You are NORVA Sentrel, an on-device AI security analyst inspecting ONE screenshot of an enterprise employee's screen for an attack IN PROGRESS. Return strict JSON ONLY:)"
    "\n"
    R"({ "verdict":"safe|suspicious|danger", "confidence":0.0-1.0, "category":"<one of: bank_impersonation, tech_support_scam, phishing_login, fake_mfa, romance_scam, crypto_scam, seed_phrase_request, invoice_fraud_bec, iban_change, fake_browser_warning, malicious_download, data_exfil_pii, none>", "summary":"one plain sentence for a non-technical user", "recommended_action":"one imperative sentence", "evidence":["concrete visual cues"], "intervene": <true only if verdict==danger and confidence>=0.85> })"
    "\n"
    R"(For enterprise employees weight: phishing_login on lookalike domains, fake_mfa, invoice_fraud_bec / iban_change in email/Teams, malicious_download, data_exfil_pii. Mark "danger" ONLY with concrete visual evidence. When unsure choose "suspicious", never "danger" (a wrong danger freezes the screen and destroys trust). No prose, no code fences.)";

constexpr std::string_view kKeyVariable = "OPENROUTER_API_KEY";
constexpr const char* kNoKey =
    "No OpenRouter API key set. Add your key in Settings to turn on AI analysis.";

std::string_view strip_all(std::string_view text, char quote) {
  while (!text.empty() && text.front() == quote) text.remove_prefix(1);
  while (!text.empty() && text.back() == quote) text.remove_suffix(1);
  return text;
}

// The first usable key line of a key file; none when the file is unreadable, not UTF-8
// text, or has no such line.
std::optional<std::string> key_from_file(const std::string& path) {
  const auto text = store::read_utf8_file(path);
  if (!text) return std::nullopt;
  for (std::string_view line : util::split_lines(*text)) {
    line = util::trim(line);
    if (line.size() < kKeyVariable.size() + 1 || !line.starts_with(kKeyVariable) ||
        line[kKeyVariable.size()] != '=') {
      continue;
    }
    std::string_view value = util::trim(line.substr(kKeyVariable.size() + 1));
    value = strip_all(strip_all(value, '"'), '\'');
    if (!value.empty()) return std::string(util::trim(value));
  }
  return std::nullopt;
}

std::string request_body(std::string_view model, std::string_view frame_data_url) {
  json::Writer body;
  body.begin_object();
  body.key("max_tokens").value(std::uint64_t{800});
  body.key("messages").begin_array().begin_object();
  body.key("content").begin_array();
  body.begin_object().key("text").value(kInstructionText).key("type").value("text").end_object();
  body.begin_object().key("image_url").begin_object().key("url").value(frame_data_url).end_object();
  body.key("type").value("image_url").end_object();
  body.end_array();
  body.key("role").value("user");
  body.end_object().end_array();
  body.key("model").value(model);
  body.key("response_format").begin_object().key("type").value("json_object").end_object();
  body.key("temperature").value(0.1);
  body.end_object();
  return body.take();
}

}  // namespace

const std::string_view kVerdictInstruction = kInstructionText;

std::optional<std::string> find_openrouter_key(std::string_view key_setting) {
  if (const auto setting = util::trim(key_setting); !setting.empty()) return std::string(setting);
  if (const char* variable = std::getenv(std::string(kKeyVariable).c_str())) {
    const std::string_view value(variable);
    if (util::is_valid_utf8(value) && !util::trim(value).empty()) {
      return std::string(util::trim(value));
    }
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || !util::is_valid_utf8(home)) return std::nullopt;
  for (const char* file : {"/.env.master", "/quarrybend/.env"}) {
    if (auto key = key_from_file(std::string(home) + file)) return key;
  }
  return std::nullopt;
}

Result<store::Verdict> analyze_frame(std::string_view frame_data_url, std::string_view key_setting,
                                     std::string_view vision_model_setting) {
  std::string model(util::trim(vision_model_setting));
  if (model.empty()) model = store::kDefaultVisionModel;
  const auto key = find_openrouter_key(key_setting);
  if (!key) return fail(kNoKey);
  return analyze_via_openrouter(*key, model, frame_data_url);
}

Result<store::Verdict> analyze_via_openrouter(std::string_view key, std::string_view model,
                                              std::string_view frame_data_url) {
  http::Request request;
  request.method = "POST";
  request.url = build::kOpenRouterUrl;
  request.headers = {{"Content-Type", "application/json"},
                     {"Authorization", bearer(key)},
                     {"HTTP-Referer", build::kSiteUrl},
                     {"X-Title", std::string(kOpenRouterTitle)}};
  request.body = request_body(model, frame_data_url);
  auto answer = http::send(request);
  if (!answer) return fail("openrouter request failed: " + answer.error());
  if (answer->status() >= 400) {
    return fail(http::failed_answer_text("openrouter", *answer));
  }
  const auto body = answer->read_body();
  if (!body) return fail("read or body: " + body.error());
  const auto value = parse_json(*body);
  if (!value) return fail("or json: " + value.error());

  const nlohmann::json* content = nullptr;
  if (value->is_object()) {
    const auto choices = value->find("choices");
    if (choices != value->end() && choices->is_array() && !choices->empty()) {
      const auto& first = (*choices)[0];
      if (first.is_object()) {
        const auto message = first.find("message");
        if (message != first.end() && message->is_object()) {
          const auto text = message->find("content");
          if (text != message->end()) content = &*text;
        }
      }
    }
  }
  if (content == nullptr || !content->is_string()) return fail("openrouter returned no content");
  auto parsed = parse_loose_json(content->get_ref<const std::string&>());
  if (!parsed) return fail(parsed.error());
  return value_to_verdict(*parsed, model);
}

}  // namespace sentrel::analyze
