// The stand-ins whose answers the network scan and the machine check parse: their output
// must keep the macOS layout byte for byte, read from a fake system tree.

#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "stand_in_harness.h"

namespace sentrel::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Names a table case in test output instead of dumping its bytes.
template <class Case>
requires std::convertible_to<decltype(Case::name), const char*>
void PrintTo(const Case& test_case, std::ostream* out) {
  *out << test_case.name;
}

// Names each instantiated case after its own name.
constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// Runs a stand-in on a fake system that holds `files` and has `active_units` running: it
// must succeed and print exactly `expected`.
void expect_output(const Files& files, const std::vector<std::string>& active_units,
                   const std::string& tool, const std::vector<std::string>& args,
                   const std::string& expected) {
  StandInSystem system;
  for (const auto& [path, bytes] : files) system.write(path, bytes);
  system.activate(active_units);
  const auto run = run_stand_in(tool, args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

// ---- scutil --dns -------------------------------------------------------------------

struct DnsCase {
  const char* name;
  Files files;
  const char* expected;
};

class ScutilDns : public ::testing::TestWithParam<DnsCase> {};

TEST_P(ScutilDns, PrintsTheResolversInTheMacosLayout) {
  expect_output(GetParam().files, {}, "scutil", {"--dns"}, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScutilDns,
    ::testing::Values(
        DnsCase{"resolv_conf",
                {{"/etc/resolv.conf",
                  "# written by the DHCP client\n"
                  "domain old.example\n"
                  "search corp.example lab.example\n"
                  "nameserver 192.168.1.1\n"
                  "; nameserver 10.9.9.9\n"
                  "nameserver\t1.1.1.1\n"
                  "nameserver fe80::1%eth0\n"
                  "options edns0 trust-ad\n"}},
                "DNS configuration\n\nresolver #1\n"
                "  search domain[0] : corp.example\n"
                "  search domain[1] : lab.example\n"
                "  nameserver[0] : 192.168.1.1\n"
                "  nameserver[1] : 1.1.1.1\n"
                "  nameserver[2] : fe80::1%eth0\n"
                "  options  : edns0 trust-ad\n"},
        // The stub hands queries on; the servers asked are in resolved's upstream file.
        DnsCase{"resolved_stub",
                {{"/etc/resolv.conf", "nameserver 127.0.0.53\noptions edns0\nsearch home\n"},
                 {"/run/systemd/resolve/resolv.conf", "nameserver 9.9.9.9\nsearch lan\n"}},
                "DNS configuration\n\nresolver #1\n"
                "  search domain[0] : lan\n"
                "  nameserver[0] : 9.9.9.9\n"},
        // A resolv.conf that does not use the stub is what the machine asks, even with
        // resolved's file present.
        DnsCase{"resolved_not_in_use",
                {{"/etc/resolv.conf", "nameserver 8.8.8.8\n"},
                 {"/run/systemd/resolve/resolv.conf", "nameserver 9.9.9.9\n"}},
                "DNS configuration\n\nresolver #1\n  nameserver[0] : 8.8.8.8\n"},
        DnsCase{"no_file", {}, "DNS configuration\n\nNo DNS configuration available\n"}),
    kCaseName);

// ---- arp -a -n ------------------------------------------------------------------------

// net-tools' arp lives in /usr/sbin (or /sbin), off an ordinary user's PATH on Debian.
TEST(ArpStandIn, HandsTheCallToNetToolsArpWherePathDoesNotReach) {
  for (const char* place : {"/usr/sbin/arp", "/sbin/arp"}) {
    StandInSystem system;
    system.write(place,
                 "#!/bin/sh\n"
                 "echo \"? (192.168.1.1) at 00:1a:11:0c:2f:b8 [ether] on eth0 ($*)\"\n"
                 "exit 4\n");
    std::filesystem::permissions(system.host(place), std::filesystem::perms::owner_all);
    const auto run = run_stand_in("arp", {"-a", "-n"});
    EXPECT_EQ(run.exit_code, 4) << place;
    EXPECT_EQ(run.out, "? (192.168.1.1) at 00:1a:11:0c:2f:b8 [ether] on eth0 (-a -n)\n") << place;
  }
  StandInSystem without;
  const auto missing = run_stand_in("arp", {"-a", "-n"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("net-tools"), std::string::npos) << missing.err;
}

// ---- system_profiler SPAirPortDataType ------------------------------------------------

constexpr const char* kWifiInterface =
    "Wi-Fi:\n"
    "\n"
    "      Interfaces:\n"
    "        wlan1:\n"
    "          Card Type: Wi-Fi\n"
    "          MAC Address: 02:00:00:00:00:02\n"
    "          Status: Not Connected\n";

class SystemProfilerWifi : public ::testing::Test {
 protected:
  SystemProfilerWifi() {
    system.write("/sys/class/net/lo/address", "00:00:00:00:00:00\n");
    system.write("/sys/class/net/wlan1/address", "02:00:00:00:00:02\n");
    system.write("/sys/class/net/wlan1/wireless/.keep", "");
    system.write("/sys/class/net/wlp2s0/address", "02:00:00:00:00:01\n");
    system.write("/sys/class/net/wlp2s0/wireless/.keep", "");
  }
  // nmcli answering one scan list in terse form (":" in values escaped).
  void nmcli_lists(const std::string& terse) {
    system.write("/nmcli-output", terse);
    system.tools().add("nmcli", "cat '" + system.host("/nmcli-output").string() + "'");
  }
  StandInSystem system;
};

TEST_F(SystemProfilerWifi, JoinedNetworkComesLastWithNameAndSecurity) {
  nmcli_lists(
      "no:wlp2s0:1:2412 MHz:Infra:WPA2:Neighbour\n"
      "yes:wlp2s0:36:5180 MHz:Infra:WPA2:Cafe\\:Net\\\\2\n");
  const auto run = run_stand_in("system_profiler", {"SPAirPortDataType"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kWifiInterface) +
                         "        wlp2s0:\n"
                         "          Card Type: Wi-Fi\n"
                         "          MAC Address: 02:00:00:00:00:01\n"
                         "          Status: Connected\n"
                         "          Current Network Information:\n"
                         "            Cafe:Net\\2:\n"
                         "              Network Type: Infrastructure\n"
                         "              Channel: 36 (5GHz)\n"
                         "              Security: WPA2 Personal\n");
  ASSERT_EQ(system.tools().calls("nmcli").size(), 1u);
  // A cached list only: a fresh scan would take seconds.
  EXPECT_EQ(system.tools().calls("nmcli")[0].back(), "no");
}

TEST_F(SystemProfilerWifi, SecurityFlagsInMacosWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "None"},
      {"WEP", "WEP"},
      {"WPA1", "WPA Personal"},
      {"WPA1 WPA2", "WPA/WPA2 Personal"},
      {"WPA2", "WPA2 Personal"},
      {"WPA2 802.1X", "WPA2 Enterprise"},
      {"WPA2 WPA3", "WPA2/WPA3 Personal"},
      {"WPA3", "WPA3 Personal"},
      {"WPA3 802.1X", "WPA3 Enterprise"},
  };
  for (const auto& [flags, words] : cases) {
    nmcli_lists("yes:wlp2s0:6:2437 MHz:Infra:" + flags + ":Home\n");
    const auto run = run_stand_in("system_profiler", {"SPAirPortDataType"});
    EXPECT_NE(run.out.find("            Home:\n"), std::string::npos) << flags;
    EXPECT_TRUE(run.out.ends_with(
        "              Channel: 6 (2GHz)\n              Security: " + words + "\n"))
        << flags << "\n"
        << run.out;
  }
}

TEST_F(SystemProfilerWifi, WithoutNetworkManagerOnlyTheInterfaces) {
  system.tools().add("nmcli", "echo 'Error: NetworkManager is not running.' >&2; exit 8");
  const auto run = run_stand_in("system_profiler", {"SPAirPortDataType"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kWifiInterface) +
                         "        wlp2s0:\n"
                         "          Card Type: Wi-Fi\n"
                         "          MAC Address: 02:00:00:00:00:01\n"
                         "          Status: Not Connected\n");
  EXPECT_EQ(run.out.find("Current Network Information:"), std::string::npos);
}

// ---- fdesetup status ----------------------------------------------------------------

struct BlockDevice {
  std::string name;
  std::string dev;
  std::string dm_name;             // device-mapper devices only
  std::string dm_uuid;             // device-mapper devices only
  std::vector<std::string> lower;  // the "slaves" entries
};

struct DiskCase {
  const char* name;
  std::string root_mount;  // the mountinfo line of "/"
  std::vector<BlockDevice> devices;
  const char* expected;
};

class FdesetupStatus : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FdesetupStatus, AnswersFromTheDeviceStackOfTheRootFileSystem) {
  Files files = {{"/proc/self/mountinfo",
                  "22 1 0:21 / /proc rw,nosuid - proc proc rw\n" + GetParam().root_mount + "\n"}};
  for (const auto& device : GetParam().devices) {
    const auto base = "/sys/class/block/" + device.name;
    files.emplace_back(base + "/dev", device.dev + "\n");
    if (!device.dm_uuid.empty()) {
      files.emplace_back(base + "/dm/name", device.dm_name + "\n");
      files.emplace_back(base + "/dm/uuid", device.dm_uuid + "\n");
    }
    for (const auto& lower : device.lower) files.emplace_back(base + "/slaves/" + lower, "");
  }
  expect_output(files, {}, "fdesetup", {"status"}, GetParam().expected);
}

const BlockDevice kNvmePartition{"nvme0n1p3", "259:3", "", "", {}};
const BlockDevice kLuks{"dm-0", "254:0", "luks-1234", "CRYPT-LUKS2-1234-luks-1234", {"nvme0n1p3"}};
const BlockDevice kLvmRoot{"dm-1", "254:1", "vg-root", "LVM-abcd", {"dm-0"}};
const BlockDevice kLvmPlain{"dm-1", "254:1", "vg-root", "LVM-abcd", {"nvme0n1p3"}};

INSTANTIATE_TEST_SUITE_P(
    Stacks, FdesetupStatus,
    ::testing::Values(DiskCase{"lvm_on_luks",
                               "28 1 254:1 / / rw,relatime shared:1 - ext4 /dev/mapper/vg-root rw",
                               {kNvmePartition, kLuks, kLvmRoot},
                               "FileVault is On.\n"},
                      // btrfs shows an anonymous device number; the source names the mapper device.
                      DiskCase{
                          "btrfs_on_luks",
                          "28 1 0:31 /@ / rw,relatime - btrfs /dev/mapper/luks-1234 rw,subvol=/@",
                          {kNvmePartition, kLuks},
                          "FileVault is On.\n"},
                      DiskCase{"plain_lvm",
                               "28 1 254:1 / / rw,relatime - ext4 /dev/mapper/vg-root rw",
                               {kNvmePartition, kLvmPlain},
                               "FileVault is Off.\n"},
                      DiskCase{"plain_partition",
                               "28 1 259:3 / / rw,relatime - ext4 /dev/nvme0n1p3 rw",
                               {kNvmePartition},
                               "FileVault is Off.\n"},
                      DiskCase{"container_overlay",
                               "500 400 0:52 / / rw,relatime - overlay overlay rw,lowerdir=/l",
                               {kNvmePartition, kLuks},
                               "FileVault is Off.\n"}),
    kCaseName);

// ---- defaults read ------------------------------------------------------------------

constexpr const char* kAlf = "/Library/Preferences/com.apple.alf";
constexpr const char* kSoftwareUpdate = "/Library/Preferences/com.apple.SoftwareUpdate";

struct DefaultsCase {
  const char* name;
  Files files;
  std::vector<std::string> active_units;
  const char* domain;
  const char* key;
  const char* expected;
};

class DefaultsRead : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultsRead, AnswersTheLinuxReading) {
  expect_output(GetParam().files, GetParam().active_units, "defaults",
                {"read", GetParam().domain, GetParam().key}, GetParam().expected);
}

const std::pair<std::string, std::string> kUfwOn{"/etc/ufw/ufw.conf", "# comment\nENABLED=yes\n"};
const std::pair<std::string, std::string> kUnattendedProgram{"/usr/bin/unattended-upgrade", ""};

INSTANTIATE_TEST_SUITE_P(
    Readings, DefaultsRead,
    ::testing::Values(
        DefaultsCase{"no_firewall", {}, {}, kAlf, "globalstate", "0\n"},
        DefaultsCase{"ufw_dropping",
                     {kUfwOn, {"/etc/default/ufw", "DEFAULT_INPUT_POLICY=\"DROP\"\n"}},
                     {},
                     kAlf,
                     "globalstate",
                     "2\n"},
        DefaultsCase{"ufw_rejecting",
                     {kUfwOn, {"/etc/default/ufw", "DEFAULT_INPUT_POLICY=\"REJECT\"\n"}},
                     {},
                     kAlf,
                     "globalstate",
                     "1\n"},
        DefaultsCase{"ufw_disabled",
                     {{"/etc/ufw/ufw.conf", "ENABLED=no\n"},
                      {"/etc/default/ufw", "DEFAULT_INPUT_POLICY=\"DROP\"\n"}},
                     {},
                     kAlf,
                     "globalstate",
                     "0\n"},
        DefaultsCase{"firewalld_public_zone",
                     {{"/etc/firewalld/firewalld.conf", "DefaultZone=public\n"}},
                     {"firewalld"},
                     kAlf,
                     "globalstate",
                     "1\n"},
        DefaultsCase{"firewalld_drop_zone",
                     {{"/etc/firewalld/firewalld.conf", "DefaultZone=drop\n"}},
                     {"firewalld"},
                     kAlf,
                     "globalstate",
                     "2\n"},
        DefaultsCase{"nftables_dropping",
                     {{"/etc/nftables.conf",
                       "table inet filter {\n  chain input {\n"
                       "    type filter hook input priority filter;\n    policy drop;\n"
                       "    ct state established,related accept\n  }\n"
                       "  chain output {\n    type filter hook output priority filter;\n"
                       "    policy accept;\n  }\n}\n"}},
                     {"nftables"},
                     kAlf,
                     "globalstate",
                     "2\n"},
        // Debian's shipped ruleset: input accepted, output dropped elsewhere is not enough.
        DefaultsCase{"nftables_accepting_input",
                     {{"/etc/nftables.conf",
                       "table inet filter {\n  chain input {\n"
                       "    type filter hook input priority filter; policy accept;\n  }\n"
                       "  chain forward {\n    type filter hook forward priority filter; "
                       "policy drop;\n  }\n}\n"}},
                     {"nftables"},
                     kAlf,
                     "globalstate",
                     "1\n"},
        DefaultsCase{
            "nftables_file_without_service",
            {{"/etc/nftables.conf", "chain input { hook input priority 0; policy drop; }"}},
            {},
            kAlf,
            "globalstate",
            "0\n"},
        DefaultsCase{
            "iptables_persistent",
            {{"/etc/iptables/rules.v4", "*filter\n:INPUT DROP [0:0]\n:FORWARD DROP [0:0]\n"}},
            {"netfilter-persistent"},
            kAlf,
            "globalstate",
            "2\n"},
        DefaultsCase{"unattended_upgrades_on",
                     {kUnattendedProgram,
                      {"/etc/apt/apt.conf.d/20auto-upgrades",
                       "APT::Periodic::Update-Package-Lists \"1\";\n"
                       "APT::Periodic::Unattended-Upgrade \"1\";\n"}},
                     {},
                     kSoftwareUpdate,
                     "AutomaticCheckEnabled",
                     "1\n"},
        // A later part turns it off again.
        DefaultsCase{
            "unattended_upgrades_overridden",
            {kUnattendedProgram,
             {"/etc/apt/apt.conf.d/20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"},
             {"/etc/apt/apt.conf.d/99local", "APT::Periodic::Unattended-Upgrade \"0\";\n"}},
            {},
            kSoftwareUpdate,
            "AutomaticCheckEnabled",
            "0\n"},
        // APT itself ignores files such as a dpkg backup.
        DefaultsCase{"unattended_upgrades_in_ignored_file",
                     {kUnattendedProgram,
                      {"/etc/apt/apt.conf.d/20auto-upgrades.dpkg-old",
                       "APT::Periodic::Unattended-Upgrade \"1\";\n"}},
                     {},
                     kSoftwareUpdate,
                     "AutomaticCheckEnabled",
                     "0\n"},
        DefaultsCase{
            "unattended_upgrades_not_installed",
            {{"/etc/apt/apt.conf.d/20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"}},
            {},
            kSoftwareUpdate,
            "AutomaticCheckEnabled",
            "0\n"}),
    kCaseName);

TEST(DefaultsReadErrors, UnknownPairGivesTheMacosErrorAndStatusOne) {
  StandInSystem system;
  const auto run = run_stand_in("defaults", {"read", kAlf, "stealthenabled"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.ends_with(
      "\nThe domain/default pair of (/Library/Preferences/com.apple.alf, stealthenabled) "
      "does not exist\n"))
      << run.err;

  const auto other_domain = run_stand_in("defaults", {"read", "com.apple.alf", "globalstate"});
  EXPECT_EQ(other_domain.exit_code, 1);
  EXPECT_NE(other_domain.err.find("(com.apple.alf, globalstate) does not exist"),
            std::string::npos);
}

// ---- csrutil, spctl, systemsetup ----------------------------------------------------

struct AnswerCase {
  const char* name;
  const char* tool;
  const char* argument;
  Files files;
  std::vector<std::string> active_units;
  const char* expected;
};

class SecurityAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SecurityAnswers, AnswerFromTheSystemTree) {
  expect_output(GetParam().files, GetParam().active_units, GetParam().tool, {GetParam().argument},
                GetParam().expected);
}

const std::string kSecureBootVariable =
    "/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d0-aa5d-d2a4e5b5a1c1";
constexpr const char* kTcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";

INSTANTIATE_TEST_SUITE_P(
    Tools, SecurityAnswers,
    ::testing::Values(
        AnswerCase{"secure_boot_on",
                   "csrutil",
                   "status",
                   {{kSecureBootVariable, std::string("\x06\x00\x00\x00\x01", 5)}},
                   {},
                   "System Integrity Protection status: enabled.\n"},
        AnswerCase{"secure_boot_off",
                   "csrutil",
                   "status",
                   {{kSecureBootVariable, std::string("\x06\x00\x00\x00\x00", 5)}},
                   {},
                   "System Integrity Protection status: disabled.\n"},
        AnswerCase{"no_uefi",
                   "csrutil",
                   "status",
                   {},
                   {},
                   "System Integrity Protection status: disabled.\n"},
        AnswerCase{"apparmor",
                   "spctl",
                   "--status",
                   {{"/sys/module/apparmor/parameters/enabled", "Y\n"}},
                   {},
                   "assessments enabled\n"},
        AnswerCase{"selinux_enforcing",
                   "spctl",
                   "--status",
                   {{"/sys/fs/selinux/enforce", "1"}},
                   {},
                   "assessments enabled\n"},
        AnswerCase{
            "selinux_permissive_apparmor_off",
            "spctl",
            "--status",
            {{"/sys/fs/selinux/enforce", "0"}, {"/sys/module/apparmor/parameters/enabled", "N\n"}},
            {},
            "assessments disabled\n"},
        AnswerCase{"sshd_listening_ipv4",
                   "systemsetup",
                   "-getremotelogin",
                   {{"/proc/net/tcp",
                     std::string(kTcpHeader) +
                         "   0: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 "
                         "00000000     0        0 4146 1 0 100 0 0 10 0\n"}},
                   {},
                   "Remote Login: On\n"},
        AnswerCase{
            "sshd_listening_ipv6",
            "systemsetup",
            "-getremotelogin",
            {{"/proc/net/tcp6", std::string(kTcpHeader) +
                                    "   0: 00000000000000000000000000000000:0016 "
                                    "00000000000000000000000000000000:0000 0A 00000000:00000000 "
                                    "00:00000000 00000000     0        0 4147 1 0 100 0 0 10 0\n"}},
            {},
            "Remote Login: On\n"},
        // An outgoing SSH connection (state 01) is not a server.
        AnswerCase{"ssh_client_only",
                   "systemsetup",
                   "-getremotelogin",
                   {{"/proc/net/tcp",
                     std::string(kTcpHeader) +
                         "   0: 0A00000F:D2F0 0A000001:0016 01 00000000:00000000 00:00000000 "
                         "00000000  1000        0 5150 1 0 20 4 30 10 -1\n"}},
                   {},
                   "Remote Login: Off\n"},
        AnswerCase{"ssh_socket_unit",
                   "systemsetup",
                   "-getremotelogin",
                   {},
                   {"ssh.socket"},
                   "Remote Login: On\n"},
        AnswerCase{
            "no_ssh_server", "systemsetup", "-getremotelogin", {}, {}, "Remote Login: Off\n"}),
    kCaseName);

// On this machine the answers depend on its own state, so only their form is checked.
TEST(SecurityAnswersOnThisMachine, AnswerOneOfTheirTwoForms) {
  TempHome home;
  FakeTools tools;
  tools.add("systemctl", "exit 3");
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> tools_and_forms =
      {
          {{"fdesetup", "status"}, {"FileVault is On.\n", "FileVault is Off.\n"}},
          {{"csrutil", "status"},
           {"System Integrity Protection status: enabled.\n",
            "System Integrity Protection status: disabled.\n"}},
          {{"spctl", "--status"}, {"assessments enabled\n", "assessments disabled\n"}},
          {{"systemsetup", "-getremotelogin"}, {"Remote Login: On\n", "Remote Login: Off\n"}},
      };
  for (const auto& [command, forms] : tools_and_forms) {
    const auto run = run_stand_in(command[0], {command[1]});
    EXPECT_EQ(run.exit_code, 0) << command[0] << ": " << run.err;
    EXPECT_TRUE(run.out == forms[0] || run.out == forms[1]) << command[0] << ": " << run.out;
  }
}

}  // namespace
}  // namespace sentrel::testing
