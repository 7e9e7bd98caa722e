#include "cloud/service_access.h"

#include "util/build_config.h"
#include "util/decimal.h"
#include "util/json_read.h"
#include "util/rfc3339.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::auth {

namespace {

constexpr std::uint64_t kMillisecondsFrom = 1'000'000'000'000;

// A decimal unsigned 64-bit number: digits only, an optional leading "+".
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return util::parse_decimal(text);
}

// Small numbers are seconds, large ones already milliseconds.
std::uint64_t seconds_or_ms(std::uint64_t n) {
  return n < kMillisecondsFrom ? n * 1000 : n;
}

std::optional<std::uint64_t> reset_from(const nlohmann::json& value) {
  if (const auto n = json::as_unsigned(value)) return seconds_or_ms(*n);
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (const auto n = parse_unsigned(text)) return seconds_or_ms(*n);
  if (const auto ms = util::parse_rfc3339_ms(text)) {
    return *ms < 0 ? 0 : static_cast<std::uint64_t>(*ms);
  }
  return std::nullopt;
}

// The first of the two members that the object has, whatever its value.
const nlohmann::json* first_present(const nlohmann::json& object, const char* first,
                                    const char* second) {
  if (const auto it = object.find(first); it != object.end()) return &*it;
  if (const auto it = object.find(second); it != object.end()) return &*it;
  return nullptr;
}

}  // namespace

bool is_allowed_proxy(std::string_view url) {
  if (!util::is_valid_utf8(url)) return false;
  const std::string_view trimmed = util::trim(url);
  constexpr std::string_view kScheme = "https://";
  if (trimmed.size() < kScheme.size() || trimmed.substr(0, kScheme.size()) != kScheme) {
    return false;
  }
  std::string_view authority = trimmed.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  const std::string host = util::to_lower(authority.substr(0, authority.find(':')));
  const std::string_view domain = build::kServiceDomain;
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

std::optional<std::uint64_t> parse_reset_at(std::string_view body) {
  const auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  if (const auto* reset = first_present(value, "resetAt", "reset_at")) {
    if (const auto at = reset_from(*reset)) return at;
  }
  if (const auto* retry = first_present(value, "retryAfter", "retry_after")) {
    if (const auto seconds = json::as_unsigned(*retry)) {
      const std::uint64_t wait = *seconds > UINT64_MAX / 1000 ? UINT64_MAX : *seconds * 1000;
      return util::saturating_add(unix_ms(), wait);
    }
  }
  return std::nullopt;
}

}  // namespace sentrel::auth

namespace sentrel::analyze {

std::string service_url(std::string_view base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string url(base);
  url += path;
  return url;
}

http::Request service_request(std::string method, std::string_view base, std::string_view path) {
  http::Request request;
  request.method = std::move(method);
  request.url = service_url(base, path);
  request.may_redirect_to = [](const std::string& url) { return auth::is_allowed_proxy(url); };
  return request;
}

std::string bearer(std::string_view token) {
  return "Bearer " + std::string(token);
}

Result<nlohmann::json> parse_json(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    std::string message = error.what();
    // "[json.exception.parse_error.101] parse error at ...; last read: '<input>'"
    if (message.starts_with("[json.exception.")) {
      if (const auto end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
    }
    if (const auto excerpt = message.find("; last read:"); excerpt != std::string::npos) {
      message.erase(excerpt);
    }
    return fail(message);
  }
}

}  // namespace sentrel::analyze
