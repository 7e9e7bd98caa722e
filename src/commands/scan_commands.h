#pragma once

#include <optional>
#include <string>

#include "platform/app_handle.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// A full network scan on the blocking pool. Errors: "task failed: <cause>", then the
// scan's own ("store unavailable" or the store's texts).
[[nodiscard]] Result<store::NetworkState> network_scan(platform::AppHandle& app);

// The stored supply-chain findings, graded; none when nothing is stored.
// Errors: "store unavailable", the store's texts.
[[nodiscard]] Result<std::optional<store::SupplyChainResult>> get_supplychain(
    platform::AppHandle& app);

// The alert raised for one exposed package, made at `ts` with a fresh id.
[[nodiscard]] store::Verdict supplychain_alert(const store::SupplyChainFinding& finding,
                                               std::uint64_t ts);

// Runs the "quillfen" side program, matches its inventory against the service's exposure
// catalog, replaces the stored findings, raises one alert per finding and announces the
// result ("sentrel:alert" per stored alert, then "sentrel:supplychain"), with thoughts
// before and after. Errors: "store unavailable",
// "supply-chain scanner unavailable (quillfen sidecar not bundled)",
// "quillfen spawn failed: <cause>", "quillfen exited with status <code or -1>",
// "exposure catalog unavailable: <cause>", the catalog's texts, the store's texts.
[[nodiscard]] Result<store::SupplyChainResult> supplychain_scan(platform::AppHandle& app);

// The "sentrel:supplychain" payload: {"findings","grade","score"}.
[[nodiscard]] std::string supplychain_payload(const store::SupplyChainResult& result);

}  // namespace sentrel::commands
