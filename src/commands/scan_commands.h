#pragma once

#include <optional>
#include <string>

#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// A full network scan on the blocking pool, its outcome handed to `done`. Errors:
// "task failed: <cause>", then the scan's own ("store unavailable" or the store's texts).
void network_scan(platform::AppHandle& app, platform::Completion<store::NetworkState> done);

// The stored supply-chain findings, graded; none when nothing is stored.
// Errors: "store unavailable", the store's texts.
[[nodiscard]] Result<std::optional<store::SupplyChainResult>> get_supplychain(
    platform::AppHandle& app);

// The alert raised for one exposed package, made at `ts` with a fresh id.
[[nodiscard]] store::Verdict supplychain_alert(const store::SupplyChainFinding& finding,
                                               std::uint64_t ts);

// Runs the "quillfen" side program and matches its inventory against the service's
// exposure catalog (both wait, so on the blocking pool), then replaces the stored
// findings, raises one alert per finding and announces the result ("sentrel:alert" per
// stored alert, then "sentrel:supplychain"), with thoughts before and after; `done`
// receives the result. Errors: "store unavailable",
// "supply-chain scanner unavailable (quillfen sidecar not bundled)",
// "quillfen spawn failed: <cause>", "quillfen exited with status <code or -1>",
// "exposure catalog unavailable: <cause>", the catalog's texts, the store's texts,
// "task failed: <cause>".
void supplychain_scan(platform::AppHandle& app,
                      platform::Completion<store::SupplyChainResult> done);

// The "sentrel:supplychain" payload: {"findings","grade","score"}.
[[nodiscard]] std::string supplychain_payload(const store::SupplyChainResult& result);

}  // namespace sentrel::commands
