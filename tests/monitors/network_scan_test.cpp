#include "monitors/network_scan.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_tools.h"
#include "fakes/recording_app_handle.h"
#include "fakes/store_test_access.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"

namespace sentrel::network {
namespace {

using Args = std::vector<std::vector<std::string>>;

constexpr std::uint64_t kStart = 1'700'000'000'000;

class NetworkScanTest : public ::testing::Test {
 protected:
  NetworkScanTest() {
    // The machine's own arp (in sbin) is out of reach; every tool starts as a fake that
    // fails quietly, so the real lsof in /usr/bin never runs either.
    only_fakes_ =
        std::make_unique<testing::ScopedEnv>("PATH", tools_.dir().string() + ":/usr/bin:/bin");
    for (const char* tool : {"arp", "scutil", "system_profiler", "lsof"})
      tools_.add(tool, "exit 1");
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, kStart);
    auto opened = store::AppStore::open();
    EXPECT_TRUE(opened) << opened.error();
    if (opened) app_.set_store(*opened);
  }

  void install(const std::string& arp, const std::string& dns, const std::string& wifi,
               const std::string& lsof) {
    tools_.add_printing("arp", testing::fixture_path("monitors/" + arp));
    tools_.add_printing("scutil", testing::fixture_path("monitors/" + dns));
    tools_.add_printing("system_profiler", testing::fixture_path("monitors/" + wifi));
    tools_.add_printing("lsof", testing::fixture_path("monitors/" + lsof));
  }

  testing::TempHome home_;
  testing::FakeTools tools_;
  std::unique_ptr<testing::ScopedEnv> only_fakes_;
  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
};

TEST_F(NetworkScanTest, RecordsAndAnnouncesNewDevicesAndJudgesTheNetwork) {
  install("arp_a_n.txt", "scutil_dns.txt", "system_profiler_wifi.txt", "lsof_listen.txt");
  const auto state = scan(app_);
  ASSERT_TRUE(state) << state.error();

  EXPECT_EQ(tools_.calls("arp"), (Args{{"-a", "-n"}}));
  EXPECT_EQ(tools_.calls("scutil"), (Args{{"--dns"}}));
  EXPECT_EQ(tools_.calls("system_profiler"), (Args{{"SPAirPortDataType"}}));
  EXPECT_EQ(tools_.calls("lsof"), (Args{{"-iTCP", "-sTCP:LISTEN", "-P", "-n"}}));

  // The Raspberry Pi's second line (another address) is the same device: announced once.
  const std::vector<std::string> texts{"New device joined your Wi-Fi: Google (192.168.1.1)",
                                       "New device joined your Wi-Fi: Raspberry Pi (192.168.1.23)",
                                       "New device joined your Wi-Fi: Unknown (192.168.1.52)"};
  const auto events = app_.events();
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.name);
  EXPECT_EQ(names, (std::vector<std::string>{"sentrel:network-event", "sentrel:thought",
                                             "sentrel:network-event", "sentrel:thought",
                                             "sentrel:network-event", "sentrel:thought"}));
  EXPECT_EQ(events[0].payload,
            "{\"kind\":\"new_device\",\"severity\":\"low\",\"text\":\"New device joined your "
            "Wi-Fi: Google (192.168.1.1)\",\"ts\":1700000000000,\"vendor\":\"Google\"}");
  EXPECT_EQ(events[4].json().at("severity"), "medium");
  for (std::size_t i = 0; i < 3; ++i) {
    const auto thought = events[2 * i + 1].json();
    EXPECT_EQ(thought.at("icon"), "network");
    EXPECT_EQ(thought.at("text"), texts[i]);
    EXPECT_EQ(thought.at("heartbeat"), false);
  }
  std::vector<std::pair<std::string, std::string>> notifications;
  for (const auto& text : texts)
    notifications.emplace_back("NORVA Sentrel \xe2\x80\x94 network", text);
  EXPECT_EQ(app_.notifications(), notifications);

  EXPECT_EQ(state->checked_at, kStart);
  ASSERT_EQ(state->devices.size(), 3u);
  for (const auto& device : state->devices) {
    EXPECT_EQ(device.first_seen, kStart);
    EXPECT_FALSE(device.known);
    if (device.mac == "B8:27:EB:01:02:03") {
      EXPECT_EQ(device.ip, "10.0.0.5");
    }
  }
  EXPECT_TRUE(state->dns_ok);
  EXPECT_EQ(state->dns_detail, "Resolvers look normal: 192.168.1.1, fe80::1%en0");
  EXPECT_TRUE(state->wifi_secure);
  EXPECT_EQ(state->wifi_detail, "HomeNet-5G: WPA2 Personal");
  ASSERT_EQ(state->open_ports.size(), 6u);
  EXPECT_EQ(state->open_ports.front().port, 22u);
  EXPECT_EQ(state->open_ports.back().process, "rapportd");
}

TEST_F(NetworkScanTest, LaterScansAnnounceOnlyUnseenDevicesAndListEveryDeviceNewestFirst) {
  install("arp_a_n.txt", "scutil_dns_vpn.txt", "system_profiler_wifi_open_spaced_name.txt",
          "lsof_listen.txt");
  ASSERT_TRUE(scan(app_));
  app_.clear_recording();
  clock_->advance(60'000);
  install("arp_crlf.txt", "scutil_dns_vpn.txt", "system_profiler_wifi_open_spaced_name.txt",
          "lsof_listen.txt");
  const auto state = scan(app_);
  ASSERT_TRUE(state) << state.error();

  ASSERT_EQ(app_.events_named("sentrel:network-event").size(), 1u);
  EXPECT_EQ(app_.events_named("sentrel:network-event")[0].json().at("text"),
            "New device joined your Wi-Fi: Apple (192.168.1.61)");
  ASSERT_EQ(state->devices.size(), 4u);
  EXPECT_EQ(state->devices.front().mac, "AC:DE:48:00:11:22");
  EXPECT_EQ(state->devices.front().first_seen, kStart + 60'000);
  EXPECT_FALSE(state->dns_ok);
  EXPECT_EQ(state->dns_detail, "Unexpected DNS resolver(s): 100.64.0.1, 185.228.168.9");
  EXPECT_FALSE(state->wifi_secure);
  EXPECT_EQ(state->wifi_detail, "None");
}

TEST_F(NetworkScanTest, ToolsThatFailOrPrintGarbageLeaveTheirPartEmpty) {
  tools_.add(
      "arp",
      "printf '\\377\\376(\\000) at ::::\\n'; head -c 300000 /dev/zero | tr '\\0' x; exit 9");
  tools_.add("scutil", "exit 1");
  tools_.add("lsof", "kill -9 $$");
  tools_.remove("system_profiler");  // cannot be started at all
  const auto state = scan(app_);
  ASSERT_TRUE(state) << state.error();
  EXPECT_TRUE(state->devices.empty());
  EXPECT_FALSE(state->dns_ok);
  EXPECT_EQ(state->dns_detail, "No DNS resolvers detected.");
  EXPECT_TRUE(state->wifi_secure);
  EXPECT_EQ(state->wifi_detail, "Wi-Fi security could not be determined.");
  EXPECT_TRUE(state->open_ports.empty());
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(NetworkScanTest, AnExitStatusIsNotLookedAtAndNotificationFailuresAreIgnored) {
  tools_.add("arp",
             "cat '" + testing::fixture_path("monitors/arp_crlf.txt").string() + "'; exit 3");
  app_.fail_notifications(true);
  const auto state = scan(app_);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->devices.size(), 2u);
  EXPECT_EQ(app_.events_named("sentrel:network-event").size(), 2u);
  EXPECT_EQ(app_.events_named("sentrel:thought").size(), 2u);
}

TEST_F(NetworkScanTest, AStoreErrorStopsTheScanAfterTheDevicesBeforeIt) {
  install("arp_a_n.txt", "scutil_dns.txt", "system_profiler_wifi.txt", "lsof_listen.txt");
  store::AppStoreTestAccess::with_connection(*app_.store(), [](sqlite3* db) {
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.known_devices "
                           "WHEN NEW.mac = '7A:04:FF:10:00:01' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  });
  const auto state = scan(app_);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), "device insert: refused");
  EXPECT_EQ(app_.events_named("sentrel:network-event").size(), 2u);
  EXPECT_EQ(app_.notifications().size(), 2u);
  EXPECT_EQ(app_.store()->list_devices()->size(), 2u);
  EXPECT_TRUE(tools_.calls("scutil").empty());
  EXPECT_TRUE(tools_.calls("lsof").empty());
}

TEST_F(NetworkScanTest, WithoutAStoreNothingRuns) {
  install("arp_a_n.txt", "scutil_dns.txt", "system_profiler_wifi.txt", "lsof_listen.txt");
  app_.set_store(nullptr);
  const auto state = scan(app_);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), "store unavailable");
  EXPECT_TRUE(tools_.calls("arp").empty());
  EXPECT_TRUE(app_.events().empty());
}

}  // namespace
}  // namespace sentrel::network
