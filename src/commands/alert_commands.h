#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_handle.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// How many alerts sentrel_get_alerts reads: 50 for 0, the limit itself up to 499, else 500.
[[nodiscard]] std::uint32_t alert_row_count(std::uint32_t limit);

// The newest alerts, newest first. Errors: the store's texts.
[[nodiscard]] Result<std::vector<store::AlertRecord>> get_alerts(platform::AppHandle& app,
                                                                 std::uint32_t limit);

// Writes the filtered alerts (at most 1000, newest first) as pretty JSON into the
// download folder and answers the file's path. Errors: the store's texts,
// "no export directory", "write export: <cause>".
[[nodiscard]] Result<std::string> export_alerts(platform::AppHandle& app,
                                                const std::optional<nlohmann::json>& filter);

// The newest 200 egress rows, newest first. Errors: the store's texts.
[[nodiscard]] Result<std::vector<store::EgressRow>> get_egress_log(platform::AppHandle& app);

// Starts the false-positive report on the blocking pool and returns at once; what the
// report does is never seen here.
void report_false_positive(platform::AppHandle& app, const std::string& id);

}  // namespace sentrel::commands
