#include "monitors/network_parsers.h"

#include <gtest/gtest.h>

#include "fakes/temp_home.h"

namespace sentrel::network {
namespace {

using testing::fixture_path;
using testing::read_file;

std::string fixture(const std::string& name) {
  const std::string text = read_file(fixture_path("monitors/" + name));
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

std::vector<std::pair<std::uint32_t, std::string>> pairs(const std::vector<store::Port>& ports) {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  for (const auto& port : ports) out.emplace_back(port.port, port.process);
  return out;
}

TEST(ArpParser, ReadsRecordedCacheWithoutUnresolvedBroadcastOrMulticastEntries) {
  const std::vector<ScannedDevice> expected{
      {"00:1A:11:0C:2F:B8", "192.168.1.1", "Google"},
      {"B8:27:EB:01:02:03", "192.168.1.23", "Raspberry Pi"},
      {"7A:04:FF:10:00:01", "192.168.1.52", "Unknown"},
      {"B8:27:EB:01:02:03", "10.0.0.5", "Raspberry Pi"},  // same MAC again stays listed
  };
  EXPECT_EQ(parse_arp(fixture("arp_a_n.txt")), expected);

  const std::vector<ScannedDevice> crlf{{"00:1A:11:0C:2F:B8", "192.168.1.1", "Google"},
                                        {"AC:DE:48:00:11:22", "192.168.1.61", "Apple"}};
  EXPECT_EQ(parse_arp(fixture("arp_crlf.txt")), crlf);
}

TEST(ArpParser, KeepsOrDropsEachLineByItsOwnShape) {
  const struct {
    const char* line;
    const char* mac;  // nullptr: the line gives no device
  } cases[] = {
      {"? (192.168.1.9) at 0:1:2:3:4 on en0", nullptr},      // five groups
      {"? (192.168.1.9) at 0:1:2:3:4:5:6 on en0", nullptr},  // seven groups
      {"? (192.168.1.9) at 0:1:2:3:4:1g on en0", nullptr},   // not hex
      {"? (192.168.1.9) at 0:1:2:3:4:100 on en0", nullptr},  // 256
      {"? (192.168.1.9) at 0:1:2:3::5 on en0", nullptr},     // empty group
      {"? (192.168.1.9) at +1:1:2:3:4:5 on en0", nullptr},   // sign is no digit
      {"host 192.168.1.9 at 0:1:2:3:4:5 on en0", nullptr},   // no parentheses
      {"? )192.168.1.9( at 0:1:2:3:4:5 on en0", nullptr},    // ")" before "("
      {"? () at 0:1:2:3:4:5 on en0", nullptr},               // empty address
      {"? (192.168.1.9) at (InComplete) on en0", nullptr},
      {"? (192.168.1.9) 0:1:2:3:4:5 on en0", nullptr},         // no " at "
      {"? (192.168.1.9) at ", nullptr},                        // no MAC word
      {"? (192.168.1.9) at 0:1:2:3:4:5\xff on en0", nullptr},  // stray byte in the MAC
      {"? (224.0.0.1) at 0:1:2:3:4:5 on en0", nullptr},
      {"? (255.255.255.255) at 0:1:2:3:4:5 on en0", nullptr},
      {"? (10.0.0.255) at FF:ff:FF:ff:FF:ff on en0", nullptr},
      {"? (223.255.0.1) at 0:1:2:3:4:5 on en0", "00:01:02:03:04:05"},
      {"? (256.1.1.1) at 0:1:2:3:4:5 on en0", "00:01:02:03:04:05"},
      {"? (fe80::1%en0) at 0:1:2:3:4:5 on en0", "00:01:02:03:04:05"},
      {"? (192.168.1.9) at   000a:0B:c:d:e:f on \xff\xfe", "0A:0B:0C:0D:0E:0F"},
  };
  for (const auto& c : cases) {
    const auto devices = parse_arp(c.line);
    if (c.mac == nullptr) {
      EXPECT_TRUE(devices.empty()) << c.line;
    } else {
      ASSERT_EQ(devices.size(), 1u) << c.line;
      EXPECT_EQ(devices[0].mac, c.mac) << c.line;
    }
  }
}

TEST(VendorTable, MatchesTheFirstThreeGroupsExactly) {
  EXPECT_EQ(vendor_for("00:1A:11:00:00:01"), "Google");
  EXPECT_EQ(vendor_for("AC:DE:48:00:11:22"), "Apple");
  EXPECT_EQ(vendor_for("EC:FA:BC:01:02:03"), "Espressif (IoT)");
  EXPECT_EQ(vendor_for("00:18:E7:01:02:03"), "Cameo (camera)");
  EXPECT_EQ(vendor_for("00:26:18:FF:FF:FE"), "ASUS");
  EXPECT_EQ(vendor_for("00:26:19:00:00:00"), "Unknown");
  EXPECT_EQ(vendor_for("ac:de:48:00:11:22"), "Unknown");  // only the stored upper-case form
}

TEST(ResolverParser, CollectsEachAddressOnceAcrossRepeatedSections) {
  const auto home = parse_resolvers(fixture("scutil_dns.txt"));
  EXPECT_EQ(home, (std::vector<std::string>{"192.168.1.1", "fe80::1%en0"}));
  const auto verdict = judge_resolvers(home);
  EXPECT_TRUE(verdict.ok);
  EXPECT_EQ(verdict.detail, "Resolvers look normal: 192.168.1.1, fe80::1%en0");

  const auto vpn = parse_resolvers(fixture("scutil_dns_vpn.txt"));
  EXPECT_EQ(vpn, (std::vector<std::string>{"100.64.0.1", "8.8.8.8", "185.228.168.9"}));
  const auto odd = judge_resolvers(vpn);
  EXPECT_FALSE(odd.ok);
  EXPECT_EQ(odd.detail, "Unexpected DNS resolver(s): 100.64.0.1, 185.228.168.9");

  const auto none = judge_resolvers(parse_resolvers("DNS configuration\n\nresolver #1\n"));
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.detail, "No DNS resolvers detected.");
}

TEST(ResolverParser, TakesTheValueBetweenTheMarkersOnly) {
  const struct {
    const char* text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"nameserver[0 : 10.0.0.1", {}},    // no "]"
      {"nameserver[0]10.0.0.1", {}},      // no ": "
      {"nameserver[0] : ", {}},           // empty
      {"nameserver[0]] : 10.0.0.1", {}},  // nothing between the brackets
      {"  nameserver[0] : 10.0.0.1 : x  ", {"10.0.0.1"}},
      {"\tnameserver[3] :  9.9.9.9\r\n", {"9.9.9.9"}},
      {"search nameserver[0] : 10.0.0.1", {}},  // must begin the line
  };
  for (const auto& c : cases) EXPECT_EQ(parse_resolvers(c.text), c.addresses) << c.text;
}

TEST(ResolverRule, ExpectedAddresses) {
  const struct {
    const char* address;
    bool expected;
  } cases[] = {
      {"10.1.2.3", true},
      {"192.168.0.1", true},
      {"127.0.0.53", true},
      {"fe80::1%en0", true},
      {"FE80::1", false},
      {"100.64.0.1", false},
      {"172.15.0.1", false},
      {"172.16.0.1", true},
      {"172.31.255.1", true},
      {"172.32.0.1", false},
      {"172.16", true},
      {"172", false},
      {"::1", true},
      {"1.1.1.1", true},
      {"1.0.0.1", true},
      {"8.8.8.8", true},
      {"8.8.4.4", true},
      {"9.9.9.9", true},
      {"149.112.112.112", true},
      {"1.1.1.2", false},
      {"192.169.0.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_expected_resolver(c.address), c.expected) << c.address;
}

TEST(WifiParser, ReadsTheCurrentNetworkOnly) {
  const struct {
    std::string text;
    bool secure;
    const char* detail;
  } cases[] = {
      {fixture("system_profiler_wifi.txt"), true, "HomeNet-5G: WPA2 Personal"},
      {fixture("system_profiler_wifi_open_spaced_name.txt"), false, "None"},
      {fixture("system_profiler_wifi_no_security.txt"), true,
       "Wi-Fi security could not be determined."},
      {"", true, "Wi-Fi security could not be determined."},
      {"Security: None\nCurrent Network Information:\n", true,
       "Wi-Fi security could not be determined."},
      {"Current Network Information:\n\n  Lab:::\n  Security:   WEP  \n", false, "Lab: WEP"},
      {"Current Network Information:\n  Office:\n  Security: WPA3 Open-Transition\n", false,
       "Office: WPA3 Open-Transition"},
      {"Current Network Information:\r\n  Office:\r\n  Security: WPA2/WPA3 Personal\r\n", true,
       "Office: WPA2/WPA3 Personal"},
  };
  for (const auto& c : cases) {
    const auto verdict = parse_wifi(c.text);
    EXPECT_EQ(verdict.secure, c.secure) << c.detail;
    EXPECT_EQ(verdict.detail, c.detail);
  }
}

TEST(PortParser, OnePortPerProcessAndNumberSortedStably) {
  const std::vector<std::pair<std::uint32_t, std::string>> expected{
      {22, "launchd"}, {631, "cupsd"},      {5000, "ControlCe"},
      {5000, "node"},  {7000, "ControlCe"}, {49152, "rapportd"},
  };
  EXPECT_EQ(pairs(parse_ports(fixture("lsof_listen.txt"))), expected);
}

TEST(PortParser, SkipsHeaderShortLinesAndUnreadablePorts) {
  const std::string text =
      "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n"
      "short 1 u 3u IPv4 0x1 0t0 *:80\n"                     // eight columns
      "big 2 u 3u IPv4 0x1 0t0 TCP *:4294967296 (LISTEN)\n"  // too large
      "max 3 u 3u IPv4 0x1 0t0 TCP *:4294967295 (LISTEN)\n"
      "odd 4 u 3u IPv4 0x1 0t0 TCP x:80 *:http (LISTEN)\n"  // takes the last readable
      "arrow 5 u 3u IPv4 0x1 0t0 TCP 1.2.3.4:5->6.7.8.9:443 (LISTEN)\n"
      "zero 6 u 3u IPv4 0x1 0t0 TCP *:0080 (LISTEN)";
  const std::vector<std::pair<std::uint32_t, std::string>> expected{
      {80, "odd"}, {80, "zero"}, {443, "arrow"}, {4294967295u, "max"}};
  EXPECT_EQ(pairs(parse_ports(text)), expected);
  EXPECT_TRUE(parse_ports("launchd 1 root 42u IPv6 0x5 0t0 TCP *:22 (LISTEN)").empty());
}

TEST(NetworkParsers, GarbageNeverBreaksThem) {
  std::string garbage;
  for (int i = 0; i < 256; ++i) garbage.push_back(static_cast<char>(i));
  garbage += std::string(200000, '(') + ") at " + std::string(100000, ':') + "\n";
  garbage += "nameserver[" + std::string(100000, ']') + "\n";
  garbage += "Current Network Information:\n" + std::string(100000, 'x') + ":\n";
  EXPECT_TRUE(parse_arp(garbage).empty());
  EXPECT_TRUE(parse_resolvers(garbage).empty());
  EXPECT_TRUE(parse_wifi(garbage).secure);
  EXPECT_TRUE(parse_ports(garbage).empty());
}

}  // namespace
}  // namespace sentrel::network
