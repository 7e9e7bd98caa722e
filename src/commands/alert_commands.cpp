#include "commands/alert_commands.h"

#include <algorithm>
#include <limits>

#include "cloud/account.h"
#include "cloud/service_requests.h"
#include "commands/alert_export.h"
#include "commands/handler_support.h"
#include "commands/machine_check.h"
#include "platform/platform_constants.h"
#include "store/settings.h"

namespace sentrel::commands {

namespace {

constexpr std::uint32_t kExportLimit = 1000;
constexpr std::uint32_t kEgressLimit = 200;

}  // namespace

std::uint32_t alert_row_count(std::uint32_t limit) {
  if (limit == 0) return 50;
  return std::min<std::uint32_t>(limit, 500);
}

Result<std::vector<store::AlertRecord>> get_alerts(platform::AppHandle& app, std::uint32_t limit) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  return (*store)->recent_alerts(alert_row_count(limit));
}

Result<std::string> export_alerts(platform::AppHandle& app,
                                  const std::optional<nlohmann::json>& filter_value) {
  const AlertFilter filter = parse_filter(filter_value);
  auto store = require_store(app);
  if (!store) return fail(store.error());
  // The store keeps times as signed 64-bit values; a later bound than any of them must
  // select nothing rather than wrap round to a negative one that selects everything.
  std::optional<std::int64_t> since;
  if (filter.since_ts) {
    since = static_cast<std::int64_t>(
        std::min<std::uint64_t>(*filter.since_ts, std::numeric_limits<std::int64_t>::max()));
  }
  auto alerts = (*store)->filter_alerts(filter.verdict, filter.category, since, kExportLimit);
  if (!alerts) return fail(alerts.error());
  // The store lock is released here: serialising and writing happen outside it.
  const std::string text = store::to_pretty_json(*alerts);
  return write_export(platform::download_dir(), text, unix_ms(app.clock()) / 1000);
}

Result<std::vector<store::EgressRow>> get_egress_log(platform::AppHandle& app) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  return (*store)->recent_egress(kEgressLimit);
}

void report_false_positive(platform::AppHandle& app, const std::string& id) {
  const store::StoredAuth account = auth::load_auth(app.keychain());
  const store::SentrelSettings settings = store::load_settings(app.keychain());
  app.runtime().spawn_blocking([base = settings.proxy_url, token = account.token, id] {
    report_false_positive_job(base, token, id);
  });
}

}  // namespace sentrel::commands
