#include "store/egress_log.h"

#include <string>

#include "store/app_store.h"
#include "util/stderr_line.h"

namespace sentrel::egress_log {

void record_egress(platform::AppHandle& app, std::string_view endpoint, std::uint64_t bytes,
                   std::string_view model) {
  store::EgressRow row;
  row.ts = app.clock().unix_ms();
  row.endpoint = std::string(endpoint);
  row.bytes = bytes;
  row.model = std::string(model);
  row.suppressed = false;
  write_row(app, row);
}

void record_suppressed(platform::AppHandle& app, std::string_view endpoint,
                       std::string_view reason) {
  store::EgressRow row;
  row.ts = app.clock().unix_ms();
  row.endpoint = std::string(endpoint);
  row.suppressed = true;
  row.reason = std::string(reason);
  write_row(app, row);
}

void write_row(platform::AppHandle& app, const store::EgressRow& row) {
  if (const auto store = app.store()) {
    if (auto logged = store->log_egress(row); !logged) {
      util::write_stderr_line("sentrel: egress log failed: " + logged.error());
    }
  }
  // The receipt reaches the pages even when it could not be stored.
  app.emit("sentrel:egress", store::to_json(row));
}

}  // namespace sentrel::egress_log
