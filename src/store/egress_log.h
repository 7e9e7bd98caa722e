#pragma once

#include <cstdint>
#include <string_view>

#include "platform/app_handle.h"
#include "store/records.h"

namespace sentrel::egress_log {

// Records data that is being sent: {now, endpoint, bytes, model, false, ""}.
void record_egress(platform::AppHandle& app, std::string_view endpoint, std::uint64_t bytes,
                   std::string_view model);

// Records a withheld capture: {now, endpoint, 0, "", true, reason}.
void record_suppressed(platform::AppHandle& app, std::string_view endpoint,
                       std::string_view reason);

// Stores the row when a store is registered (a failure goes to standard error as
// "sentrel: egress log failed: " + cause) and emits "sentrel:egress" in any case.
void write_row(platform::AppHandle& app, const store::EgressRow& row);

}  // namespace sentrel::egress_log
