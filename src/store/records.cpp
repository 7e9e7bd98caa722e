#include "store/records.h"

#include <cmath>
#include <utility>

#include "util/json_writer.h"

namespace sentrel::store {

namespace {

using json::Writer;

// The twelve verdict members without the surrounding braces, so that an alert can
// write them flat before its own members.
void write_verdict_members(Writer& w, const Verdict& v) {
  w.key("id").value(v.id);
  w.key("ts").value(v.ts);
  w.key("verdict").value(v.verdict);
  w.key("confidence").value(v.confidence);
  w.key("category").value(v.category);
  w.key("summary").value(v.summary);
  w.key("recommended_action").value(v.recommended_action);
  w.key("evidence").value(v.evidence);
  w.key("intervene").value(v.intervene);
  w.key("source").value(v.source);
  w.key("engine").value(v.engine);
  w.key("model").value(v.model);
}

void write(Writer& w, const AlertRecord& a) {
  w.begin_object();
  write_verdict_members(w, a.verdict);
  w.key("acted").value(a.acted);
  w.key("hash_prev").value(a.hash_prev);
  w.key("hash_this").value(a.hash_this);
  if (a.thumb) w.key("thumb").value(*a.thumb);
  w.end_object();
}

void write(Writer& w, const Device& d) {
  w.begin_object();
  w.key("mac").value(d.mac);
  w.key("ip").value(d.ip);
  w.key("vendor").value(d.vendor);
  w.key("known").value(d.known);
  w.key("first_seen").value(d.first_seen);
  w.end_object();
}

void write(Writer& w, const Port& p) {
  w.begin_object();
  w.key("port").value(p.port);
  w.key("process").value(p.process);
  w.end_object();
}

void write(Writer& w, const SupplyChainFinding& f) {
  w.begin_object();
  w.key("ecosystem").value(f.ecosystem);
  w.key("name").value(f.name);
  w.key("version").value(f.version);
  w.key("source_path").value(f.source_path);
  w.key("severity").value(f.severity);
  w.key("advisory").value(f.advisory);
  w.end_object();
}

template <class Record>
void write_list(Writer& w, const std::vector<Record>& items) {
  w.begin_array();
  for (const auto& item : items) write(w, item);
  w.end_array();
}

}  // namespace

Verdict Verdict::safe_local(std::string id, std::uint64_t ts) {
  Verdict v;
  v.id = std::move(id);
  v.ts = ts;
  v.verdict = "safe";
  v.confidence = 0.95;
  v.category = "none";
  v.summary = "Nothing suspicious detected on screen.";
  v.recommended_action = "No action needed.";
  v.intervene = false;
  v.source = "auto";
  v.engine = "local";
  return v;
}

// Room for a list of texts as JSON, unless they need escapes.
std::size_t json_size(const std::vector<std::string>& texts) {
  std::size_t size = 2;
  for (const std::string& text : texts) size += text.size() + 3;
  return size;
}

std::string to_json_after(std::string prefix, const Verdict& value) {
  // The keys, punctuation and numbers take less than this besides the texts.
  constexpr std::size_t kFixedPart = 224;
  const std::size_t capacity = prefix.size() + kFixedPart + value.id.size() + value.verdict.size() +
                               value.category.size() + value.summary.size() +
                               value.recommended_action.size() + json_size(value.evidence) +
                               value.source.size() + value.engine.size() + value.model.size();
  Writer w(Writer::Style::kCompact, std::move(prefix), capacity);
  w.begin_object();
  write_verdict_members(w, value);
  w.end_object();
  return w.take();
}

std::string to_json(const Verdict& value) {
  return to_json_after({}, value);
}

std::string to_json(const std::vector<std::string>& texts) {
  Writer w(Writer::Style::kCompact, {}, json_size(texts));
  w.value(texts);
  return w.take();
}

std::string to_json(const AlertRecord& value) {
  Writer w;
  write(w, value);
  return w.take();
}

std::string to_json(const Thought& value) {
  Writer w;
  w.begin_object();
  w.key("id").value(value.id);
  w.key("icon").value(value.icon);
  w.key("text").value(value.text);
  w.key("ts").value(value.ts);
  w.key("heartbeat").value(value.heartbeat);
  w.end_object();
  return w.take();
}

std::string to_json(const SentrelStatus& value) {
  Writer w;
  w.begin_object();
  w.key("active").value(value.active);
  w.key("interval_ms").value(value.interval_ms);
  w.key("frames_captured").value(value.frames_captured);
  w.key("alerts_count").value(value.alerts_count);
  w.key("badge").value(value.badge);
  w.key("started_at");
  if (value.started_at) {
    w.value(*value.started_at);
  } else {
    w.null();
  }
  w.key("signed_in").value(value.signed_in);
  w.end_object();
  return w.take();
}

std::string to_json(const AuthState& value) {
  Writer w;
  w.begin_object();
  w.key("signed_in").value(value.signed_in);
  w.key("email").value(value.email);
  w.key("name").value(value.name);
  w.end_object();
  return w.take();
}

std::string to_json(const EgressRow& value) {
  Writer w;
  w.begin_object();
  w.key("ts").value(value.ts);
  w.key("endpoint").value(value.endpoint);
  w.key("bytes").value(value.bytes);
  w.key("model").value(value.model);
  w.key("suppressed").value(value.suppressed);
  w.key("reason").value(value.reason);
  w.end_object();
  return w.take();
}

std::string to_json(const ChatSession& value) {
  Writer w;
  w.begin_object();
  w.key("id").value(value.id);
  w.key("title").value(value.title);
  w.key("created_at").value(value.created_at);
  w.key("updated_at").value(value.updated_at);
  w.key("message_count").value(value.message_count);
  w.end_object();
  return w.take();
}

std::string to_json(const ChatMessage& value) {
  Writer w;
  w.begin_object();
  w.key("role").value(value.role);
  w.key("content").value(value.content);
  w.key("ts").value(value.ts);
  w.end_object();
  return w.take();
}

std::string to_json(const Device& value) {
  Writer w;
  write(w, value);
  return w.take();
}

std::string to_json(const Port& value) {
  Writer w;
  write(w, value);
  return w.take();
}

std::string to_json(const NetworkState& value) {
  Writer w;
  w.begin_object();
  w.key("devices");
  write_list(w, value.devices);
  w.key("dns_ok").value(value.dns_ok);
  w.key("dns_detail").value(value.dns_detail);
  w.key("wifi_secure").value(value.wifi_secure);
  w.key("wifi_detail").value(value.wifi_detail);
  w.key("open_ports");
  write_list(w, value.open_ports);
  w.key("checked_at").value(value.checked_at);
  w.end_object();
  return w.take();
}

std::string to_json(const SupplyChainFinding& value) {
  Writer w;
  write(w, value);
  return w.take();
}

std::string to_json(const SupplyChainResult& value) {
  Writer w;
  w.begin_object();
  w.key("grade").value(value.grade);
  w.key("score").value(value.score);
  w.key("findings");
  write_list(w, value.findings);
  w.end_object();
  return w.take();
}

std::string to_pretty_json(const std::vector<AlertRecord>& alerts) {
  Writer w(Writer::Style::kPretty);
  write_list(w, alerts);
  return w.take();
}

nlohmann::json to_value(const Verdict& value) {
  nlohmann::json out = nlohmann::json::object();
  out["id"] = value.id;
  out["ts"] = value.ts;
  out["verdict"] = value.verdict;
  // A generic number cannot hold infinity or NaN as JSON; the record form writes null.
  out["confidence"] =
      std::isfinite(value.confidence) ? nlohmann::json(value.confidence) : nlohmann::json(nullptr);
  out["category"] = value.category;
  out["summary"] = value.summary;
  out["recommended_action"] = value.recommended_action;
  out["evidence"] = value.evidence;
  out["intervene"] = value.intervene;
  out["source"] = value.source;
  out["engine"] = value.engine;
  out["model"] = value.model;
  return out;
}

nlohmann::json to_value(const SupplyChainFinding& value) {
  return nlohmann::json{{"ecosystem", value.ecosystem}, {"name", value.name},
                        {"version", value.version},     {"source_path", value.source_path},
                        {"severity", value.severity},   {"advisory", value.advisory}};
}

}  // namespace sentrel::store
