#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

// Readers of the four network tools' outputs. Pure functions over text: any input,
// garbage included, gives a (possibly empty) answer and never an error.
namespace sentrel::network {

// One device of the ARP cache.
struct ScannedDevice {
  std::string mac;  // six upper-case two-digit hex groups joined by ":"
  std::string ip;
  std::string vendor;
  bool operator==(const ScannedDevice&) const = default;
};

// What the resolver test found.
struct DnsVerdict {
  bool ok = false;
  std::string detail;
};

// What the Wi-Fi test found.
struct WifiVerdict {
  bool secure = true;
  std::string detail;
};

// The text split at runs of Unicode white space, empty words left out.
[[nodiscard]] std::vector<std::string_view> split_words(std::string_view text);

// The MAC in its stored form, or "" when the word is not six hex groups of 0..255.
[[nodiscard]] std::string normalize_mac(std::string_view word);

// The maker for a normalised MAC by its first three groups; "Unknown" when not listed.
[[nodiscard]] std::string vendor_for(std::string_view mac);

// Devices of `arp -a -n` output, in line order; unresolved, broadcast and multicast
// entries and malformed lines left out.
[[nodiscard]] std::vector<ScannedDevice> parse_arp(std::string_view output);

// Resolver addresses of `scutil --dns` output, each once, in order of first appearance.
[[nodiscard]] std::vector<std::string> parse_resolvers(std::string_view output);

// Whether a resolver address is a private, loopback, link-local or well-known public one.
[[nodiscard]] bool is_expected_resolver(std::string_view address);

// The resolver test over the collected addresses.
[[nodiscard]] DnsVerdict judge_resolvers(const std::vector<std::string>& addresses);

// The security of the current network in `system_profiler SPAirPortDataType` output.
[[nodiscard]] WifiVerdict parse_wifi(std::string_view output);

// Listening ports of `lsof -iTCP -sTCP:LISTEN -P -n` output: one per (process, port),
// sorted by port, equal ports in order of discovery.
[[nodiscard]] std::vector<store::Port> parse_ports(std::string_view output);

}  // namespace sentrel::network
