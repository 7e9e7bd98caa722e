#include "monitors/network_scan.h"

#include "engine/protection_state.h"
#include "store/app_store.h"
#include "util/json_writer.h"
#include "util/utf8.h"

namespace sentrel::network {

namespace {

std::string new_device_text(const ScannedDevice& device) {
  return "New device joined your Wi-Fi: " + device.vendor + " (" + device.ip + ")";
}

void announce(platform::AppHandle& app, const ScannedDevice& device) {
  const std::string text = new_device_text(device);
  app.emit(kNetworkEvent, new_device_event(device, app.clock().unix_ms()));
  engine::emit_thought(app, "network", text, false);
  // A desktop without a notification service still gets the event and the thought.
  (void)app.notify(kNotificationTitle, text);
}

}  // namespace

std::string run(platform::ProcessRunner& processes, const std::string& program,
                const std::vector<std::string>& args) {
  const auto output = processes.run(program, args);
  if (!output) return {};
  return util::decode_lossy(output->out);
}

std::string new_device_event(const ScannedDevice& device, std::uint64_t ts) {
  json::Writer writer;
  writer.begin_object()
      .key("kind")
      .value("new_device")
      .key("severity")
      .value(device.vendor == "Unknown" ? "medium" : "low")
      .key("text")
      .value(new_device_text(device))
      .key("ts")
      .value(ts)
      .key("vendor")
      .value(device.vendor)
      .end_object();
  return writer.take();
}

Result<store::NetworkState> scan(platform::AppHandle& app) {
  const auto store = app.store();
  if (!store) return fail("store unavailable");
  platform::ProcessRunner& processes = app.processes();
  store::NetworkState state;
  state.checked_at = app.clock().unix_ms();

  for (const auto& device : parse_arp(run(processes, "arp", {"-a", "-n"}))) {
    const auto recorded = store->upsert_device(device.mac, device.ip, device.vendor,
                                               state.checked_at, kRealertWindowMs);
    if (!recorded) return fail(recorded.error());
    if (recorded->is_new && recorded->alert_due) announce(app, device);
  }
  state.devices = store->list_devices().value_or(std::vector<store::Device>{});

  const auto dns = judge_resolvers(parse_resolvers(run(processes, "scutil", {"--dns"})));
  state.dns_ok = dns.ok;
  state.dns_detail = dns.detail;
  const auto wifi = parse_wifi(run(processes, "system_profiler", {"SPAirPortDataType"}));
  state.wifi_secure = wifi.secure;
  state.wifi_detail = wifi.detail;
  state.open_ports = parse_ports(run(processes, "lsof", {"-iTCP", "-sTCP:LISTEN", "-P", "-n"}));
  return state;
}

}  // namespace sentrel::network
