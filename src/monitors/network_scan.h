#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitors/network_parsers.h"
#include "platform/app_handle.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::network {

inline constexpr std::string_view kNetworkEvent = "sentrel:network-event";
inline constexpr std::string_view kNotificationTitle = "NORVA Sentrel \xe2\x80\x94 network";
// Handed to the store with every device; six hours in milliseconds.
inline constexpr std::uint64_t kRealertWindowMs = 21'600'000;

// The program's standard output as UTF-8 (invalid bytes replaced); "" when it cannot be
// started. Its exit status and standard error are not looked at.
[[nodiscard]] std::string run(platform::ProcessRunner& processes, const std::string& program,
                              const std::vector<std::string>& args);

// The "sentrel:network-event" payload announcing a new device, keys sorted.
[[nodiscard]] std::string new_device_event(const ScannedDevice& device, std::uint64_t ts);

// One snapshot of the network: records every ARP device in the store (announcing those
// it has never seen), then judges the resolvers, the Wi-Fi security and the listening
// ports. Errors: "store unavailable" when no store is registered (nothing is run), or
// the store's text when recording a device fails (the later steps do not run).
[[nodiscard]] Result<store::NetworkState> scan(platform::AppHandle& app);

}  // namespace sentrel::network
