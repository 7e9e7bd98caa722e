#include "engine/protection_state.h"

#include "engine/app_state.h"
#include "util/crypto.h"
#include "util/json_writer.h"

namespace sentrel::engine {

namespace {
constexpr std::size_t kThoughtRingCapacity = 60;
}

std::string_view mode_text(ProtectionMode mode) {
  switch (mode) {
    case ProtectionMode::Off:
      return "off";
    case ProtectionMode::Active:
      return "active";
    case ProtectionMode::LocalOnly:
      return "local_only";
    case ProtectionMode::Blind:
      return "blind";
    case ProtectionMode::Snoozed:
      return "snoozed";
  }
  return "off";
}

std::string protection_state_json(ProtectionMode mode, const std::optional<std::string>& reason) {
  json::Writer writer;
  writer.begin_object().key("mode").value(mode_text(mode)).key("reason");
  if (reason) {
    writer.value(*reason);
  } else {
    writer.null();
  }
  writer.end_object();
  return writer.take();
}

void emit_state(platform::AppHandle& app, ProtectionMode mode,
                const std::optional<std::string>& reason) {
  app.emit("sentrel:state", protection_state_json(mode, reason));
}

void emit_thought(platform::AppHandle& app, std::string_view icon, std::string_view text,
                  bool heartbeat) {
  store::Thought thought{util::new_uuid_v4(), std::string(icon), std::string(text),
                         app.clock().unix_ms(), heartbeat};
  const std::shared_ptr<AppState> state = app.state();
  if (auto ring = state->thought_ring.lock()) {
    (*ring)->push_back(thought);
    while ((*ring)->size() > kThoughtRingCapacity) (*ring)->pop_front();
    if (!heartbeat) {
      if (auto last = state->last_thought_ms.lock()) **last = thought.ts;
    }
  }
  app.emit("sentrel:thought", store::to_json(thought));
}

std::vector<store::Thought> recent_thoughts(AppState& state) {
  auto ring = state.thought_ring.lock();
  if (!ring) return {};
  return {(*ring)->begin(), (*ring)->end()};
}

}  // namespace sentrel::engine
