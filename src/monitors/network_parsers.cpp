#include "monitors/network_parsers.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "util/decimal.h"
#include "util/text_lines.h"
#include "util/unicode.h"

namespace sentrel::network {

namespace {

struct VendorPrefix {
  std::string_view prefix;
  std::string_view vendor;
};

// Searched from the top; the first exact match of the first three groups wins.
constexpr std::array<VendorPrefix, 31> kVendors{{
    {"00:1A:11", "Google"},
    {"3C:5A:B4", "Google"},
    {"F4:F5:E8", "Google"},
    {"00:03:93", "Apple"},
    {"00:0A:27", "Apple"},
    {"00:1B:63", "Apple"},
    {"00:1E:C2", "Apple"},
    {"00:25:00", "Apple"},
    {"3C:07:54", "Apple"},
    {"A4:5E:60", "Apple"},
    {"F0:18:98", "Apple"},
    {"AC:DE:48", "Apple"},
    {"00:50:F2", "Microsoft"},
    {"00:12:5A", "Microsoft"},
    {"00:17:88", "Philips Hue"},
    {"EC:FA:BC", "Espressif (IoT)"},
    {"24:0A:C4", "Espressif (IoT)"},
    {"B8:27:EB", "Raspberry Pi"},
    {"DC:A6:32", "Raspberry Pi"},
    {"E4:5F:01", "Raspberry Pi"},
    {"00:1D:0F", "TP-Link"},
    {"50:C7:BF", "TP-Link"},
    {"00:18:E7", "Cameo (camera)"},
    {"00:24:E4", "Withings"},
    {"44:65:0D", "Amazon"},
    {"FC:65:DE", "Amazon"},
    {"00:09:B0", "Sony"},
    {"00:13:A9", "Sony"},
    {"00:1E:8C", "ASUS"},
    {"00:24:8C", "ASUS"},
    {"00:26:18", "ASUS"},
}};

constexpr std::array<std::string_view, 4> kExpectedResolverPrefixes{"10.", "192.168.", "127.",
                                                                    "fe80"};
constexpr std::array<std::string_view, 7> kExpectedResolvers{
    "::1", "1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4", "9.9.9.9", "149.112.112.112"};
constexpr std::array<std::string_view, 3> kInsecureWifiWords{"open", "none", "wep"};

constexpr std::string_view kBroadcastMac = "FF:FF:FF:FF:FF:FF";
constexpr std::string_view kNameserver = "nameserver[";
constexpr std::string_view kCurrentNetwork = "Current Network Information:";
constexpr std::string_view kSecurity = "Security:";

// A run of decimal digits read as a number; none when empty, not all digits, or larger
// than `limit`.
std::optional<std::uint64_t> read_decimal(std::string_view text, std::uint64_t limit) {
  const auto value = util::parse_decimal(text);
  if (!value || *value > limit) return std::nullopt;
  return value;
}

std::optional<unsigned> read_hex_byte(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
    if (value > 255) return std::nullopt;
  }
  return value;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The text after the first `marker`, up to the next `marker` or the end; none when the
// marker does not occur.
std::optional<std::string_view> between_markers(std::string_view text, std::string_view marker) {
  const auto first = text.find(marker);
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(first + marker.size());
  return rest.substr(0, rest.find(marker));
}

std::optional<ScannedDevice> parse_arp_line(std::string_view line) {
  const auto open = line.find('(');
  const auto close = line.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  const std::string_view ip = line.substr(open + 1, close - open - 1);
  if (ip.empty()) return std::nullopt;

  const auto at = line.find(" at ");
  if (at == std::string_view::npos) return std::nullopt;
  const auto words = split_words(line.substr(at + 4));
  if (words.empty() || equals_ignoring_ascii_case(words.front(), "(incomplete)")) {
    return std::nullopt;
  }
  std::string mac = normalize_mac(words.front());
  if (mac.empty() || mac == kBroadcastMac) return std::nullopt;

  // 224.0.0.0 and up are multicast and reserved addresses, not devices.
  if (const auto first = read_decimal(ip.substr(0, ip.find('.')), 255); first && *first >= 224) {
    return std::nullopt;
  }
  std::string vendor = vendor_for(mac);
  return ScannedDevice{std::move(mac), std::string(ip), std::move(vendor)};
}

std::optional<std::uint32_t> port_of_line(const std::vector<std::string_view>& columns) {
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
    const auto colon = it->rfind(':');
    if (colon == std::string_view::npos) continue;
    if (const auto port = read_decimal(it->substr(colon + 1), UINT32_MAX)) {
      return static_cast<std::uint32_t>(*port);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t i = 0;
  std::int32_t word_start = -1;  // where the current word began; -1 between words
  while (i < length) {
    const std::int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // Invalid bytes (c < 0) belong to words: only real white space separates them.
    const bool space = c >= 0 && util::is_white_space(static_cast<char32_t>(c));
    if (space && word_start >= 0) {
      words.push_back(text.substr(static_cast<std::size_t>(word_start),
                                  static_cast<std::size_t>(at - word_start)));
      word_start = -1;
    } else if (!space && word_start < 0) {
      word_start = at;
    }
  }
  if (word_start >= 0) words.push_back(text.substr(static_cast<std::size_t>(word_start)));
  return words;
}

std::string normalize_mac(std::string_view word) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string mac;
  std::size_t groups = 0;
  std::size_t start = 0;
  while (true) {
    const auto colon = word.find(':', start);
    const auto part =
        word.substr(start, colon == std::string_view::npos ? word.npos : colon - start);
    const auto value = read_hex_byte(part);
    if (!value || ++groups > 6) return {};
    if (!mac.empty()) mac.push_back(':');
    mac.push_back(kHex[*value >> 4]);
    mac.push_back(kHex[*value & 0xF]);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return groups == 6 ? mac : std::string();
}

std::string vendor_for(std::string_view mac) {
  const std::string_view prefix = mac.substr(0, 8);
  for (const auto& row : kVendors) {
    if (row.prefix == prefix) return std::string(row.vendor);
  }
  return "Unknown";
}

std::vector<ScannedDevice> parse_arp(std::string_view output) {
  std::vector<ScannedDevice> devices;
  for (const auto line : util::split_lines(output)) {
    if (auto device = parse_arp_line(line)) devices.push_back(std::move(*device));
  }
  return devices;
}

std::vector<std::string> parse_resolvers(std::string_view output) {
  std::vector<std::string> addresses;
  for (const auto raw : util::split_lines(output)) {
    const std::string_view line = util::trim(raw);
    if (!line.starts_with(kNameserver)) continue;
    // "nameserver[0] : 192.168.1.1": the piece after "]", then the piece after ": ".
    const auto bracketed = between_markers(line.substr(kNameserver.size()), "]");
    if (!bracketed) continue;
    const auto value = between_markers(*bracketed, ": ");
    if (!value) continue;
    const std::string_view address = util::trim(*value);
    if (address.empty()) continue;
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
      addresses.emplace_back(address);
    }
  }
  return addresses;
}

bool is_expected_resolver(std::string_view address) {
  for (const auto prefix : kExpectedResolverPrefixes) {
    if (address.starts_with(prefix)) return true;
  }
  // 172.16.0.0/12, told by its first two parts.
  const auto first_dot = address.find('.');
  if (first_dot != std::string_view::npos &&
      read_decimal(address.substr(0, first_dot), UINT32_MAX) == 172u) {
    const std::string_view rest = address.substr(first_dot + 1);
    const auto second = read_decimal(rest.substr(0, rest.find('.')), UINT32_MAX);
    if (second && *second >= 16 && *second <= 31) return true;
  }
  return std::find(kExpectedResolvers.begin(), kExpectedResolvers.end(), address) !=
         kExpectedResolvers.end();
}

DnsVerdict judge_resolvers(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return {false, "No DNS resolvers detected."};
  const auto join = [](const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
      if (!out.empty()) out += ", ";
      out += item;
    }
    return out;
  };
  std::vector<std::string> unexpected;
  for (const auto& address : addresses) {
    if (!is_expected_resolver(address)) unexpected.push_back(address);
  }
  if (!unexpected.empty()) return {false, "Unexpected DNS resolver(s): " + join(unexpected)};
  return {true, "Resolvers look normal: " + join(addresses)};
}

WifiVerdict parse_wifi(std::string_view output) {
  bool in_current = false;
  std::string name;
  for (const auto raw : util::split_lines(output)) {
    const std::string_view line = util::trim(raw);
    if (!in_current) {
      in_current = line.starts_with(kCurrentNetwork);
      continue;
    }
    if (name.empty()) {
      if (line.empty()) continue;
      // The network's own heading, "HomeNet:"; a name with a blank cannot be told
      // from a field line and stays unnamed.
      if (line.ends_with(':') && line.find(' ') == std::string_view::npos) {
        name = std::string(line.substr(0, line.find_last_not_of(':') + 1));
        continue;
      }
    }
    if (line.starts_with(kSecurity)) {
      const std::string mode(util::trim(line.substr(kSecurity.size())));
      const std::string lower = util::to_lower(mode);
      const bool insecure =
          std::any_of(kInsecureWifiWords.begin(), kInsecureWifiWords.end(),
                      [&](std::string_view word) { return lower.find(word) != std::string::npos; });
      return {!insecure, name.empty() ? mode : name + ": " + mode};
    }
  }
  return {true, "Wi-Fi security could not be determined."};
}

std::vector<store::Port> parse_ports(std::string_view output) {
  std::vector<store::Port> ports;
  std::set<std::pair<std::string_view, std::uint32_t>> taken;
  const auto lines = util::split_lines(output);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto columns = split_words(lines[i]);
    if (columns.size() < 9) continue;
    const auto port = port_of_line(columns);
    if (!port || !taken.emplace(columns.front(), *port).second) continue;
    ports.push_back({*port, std::string(columns.front())});
  }
  std::stable_sort(ports.begin(), ports.end(),
                   [](const store::Port& a, const store::Port& b) { return a.port < b.port; });
  return ports;
}

}  // namespace sentrel::network
