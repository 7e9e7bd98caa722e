#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sentrel::store {

// The answer of one check of the screen.
struct Verdict {
  std::string id;
  std::uint64_t ts = 0;
  std::string verdict;
  double confidence = 0.0;
  std::string category;
  std::string summary;
  std::string recommended_action;
  std::vector<std::string> evidence;
  bool intervene = false;
  std::string source;
  std::string engine;
  std::string model;

  // The canned local "safe" verdict; the caller passes a fresh UUID and the current time.
  static Verdict safe_local(std::string id, std::uint64_t ts);
};

// One stored alert of the hash chain.
struct AlertRecord {
  Verdict verdict;  // fields 1 to 12, written flat
  std::string acted;
  std::string hash_prev;
  std::string hash_this;
  std::optional<std::string> thumb;  // key left out when absent
};

// One line of the agent's visible trail.
struct Thought {
  std::string id;
  std::string icon;
  std::string text;
  std::uint64_t ts = 0;
  bool heartbeat = false;
};

// What the status views show.
struct SentrelStatus {
  bool active = false;
  std::uint64_t interval_ms = 8000;
  std::uint64_t frames_captured = 0;
  std::uint64_t alerts_count = 0;
  std::string badge = "green";
  std::optional<std::uint64_t> started_at;  // written as null when absent
  bool signed_in = false;
};

// The sign-in state shown to the pages.
struct AuthState {
  bool signed_in = false;
  std::string email;
  std::string name;
};

// The signed-in account as kept in the keychain and the legacy sign-in file.
// Never written as JSON.
struct StoredAuth {
  std::string token;
  std::string email;
  std::string name;
};

// One receipt of something that left the machine, or of a withheld capture.
struct EgressRow {
  std::uint64_t ts = 0;
  std::string endpoint;
  std::uint64_t bytes = 0;
  std::string model;
  bool suppressed = false;
  std::string reason;
};

struct ChatSession {
  std::string id;
  std::string title;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::uint32_t message_count = 0;
};

struct ChatMessage {
  std::string role;
  std::string content;
  std::uint64_t ts = 0;
};

struct Device {
  std::string mac;
  std::string ip;
  std::string vendor;
  bool known = false;
  std::uint64_t first_seen = 0;
};

struct Port {
  std::uint32_t port = 0;
  std::string process;
};

struct NetworkState {
  std::vector<Device> devices;
  bool dns_ok = false;
  std::string dns_detail;
  bool wifi_secure = false;
  std::string wifi_detail;
  std::vector<Port> open_ports;
  std::uint64_t checked_at = 0;
};

struct SupplyChainFinding {
  std::string ecosystem;
  std::string name;
  std::string version;
  std::string source_path;
  std::string severity;
  std::string advisory;
};

struct SupplyChainResult {
  std::string grade;
  std::uint32_t score = 0;
  std::vector<SupplyChainFinding> findings;
};

// Compact JSON text of each record (keys in declaration order; see util/json_writer.h
// for the number and string forms). A list of records is a JSON array of these.
std::string to_json(const Verdict& value);
// `prefix` followed by the verdict's compact JSON, written into one buffer (the alert hash
// input is the previous hash followed by that text).
std::string to_json_after(std::string prefix, const Verdict& value);
// A list of texts as a compact JSON array (an alert's evidence column).
std::string to_json(const std::vector<std::string>& texts);
std::string to_json(const AlertRecord& value);
std::string to_json(const Thought& value);
std::string to_json(const SentrelStatus& value);
std::string to_json(const AuthState& value);
std::string to_json(const EgressRow& value);
std::string to_json(const ChatSession& value);
std::string to_json(const ChatMessage& value);
std::string to_json(const Device& value);
std::string to_json(const Port& value);
std::string to_json(const NetworkState& value);
std::string to_json(const SupplyChainFinding& value);
std::string to_json(const SupplyChainResult& value);

template <class Record>
std::string to_json(const std::vector<Record>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += to_json(values[i]);
  }
  out.push_back(']');
  return out;
}

// The alert export: a list of alerts as pretty JSON with two-space indentation.
std::string to_pretty_json(const std::vector<AlertRecord>& alerts);

// Generic JSON values (object keys sorted when written out).
nlohmann::json to_value(const Verdict& value);
nlohmann::json to_value(const SupplyChainFinding& value);

}  // namespace sentrel::store
