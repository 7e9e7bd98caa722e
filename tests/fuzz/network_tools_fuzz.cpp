// Feeds arbitrary bytes to the four network tool-output readers: none may crash, hang
// or answer something malformed, whatever a tool prints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitors/network_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace sentrel::network;

  for (const auto& device : parse_arp(text)) {
    if (device.mac.size() != 17 || device.ip.empty() || device.vendor.empty()) std::abort();
  }
  const auto resolvers = parse_resolvers(text);
  for (const auto& address : resolvers) {
    if (address.empty()) std::abort();
  }
  if (judge_resolvers(resolvers).detail.empty()) std::abort();
  if (parse_wifi(text).detail.empty()) std::abort();
  const auto ports = parse_ports(text);
  for (std::size_t i = 1; i < ports.size(); ++i) {
    if (ports[i - 1].port > ports[i].port) std::abort();
  }
  return 0;
}
