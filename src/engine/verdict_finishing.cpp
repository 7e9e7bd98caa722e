#include "engine/verdict_finishing.h"

#include <vector>

#include "engine/app_state.h"
#include "engine/protection_state.h"
#include "engine/status.h"
#include "store/app_store.h"
#include "util/stderr_line.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::engine {

namespace {

constexpr std::size_t kMaxSpokenCharacters = 240;

std::string_view thought_icon(std::string_view verdict) {
  if (verdict == "suspicious") return "warn";
  if (verdict == "danger") return "bad";
  return "ok";
}

void raise_overlay(platform::AppHandle& app) {
  if (!app.has_window(platform::kOverlayWindow)) return;
  // Window requests are posted to the UI thread; a failure changes nothing here.
  (void)app.show_window(platform::kOverlayWindow);
  (void)app.focus_window(platform::kOverlayWindow);
}

// The spoken text is the model's words: one that begins with "-" would be read by `say`
// as options (an output file, a text file to read aloud), so the end of the options is
// marked before it. Any other text is the only argument.
std::vector<std::string> say_arguments(const std::string& spoken) {
  if (spoken.starts_with('-')) return {"--", spoken};
  return {spoken};
}

}  // namespace

std::string speech_text(std::string_view recommended_action) {
  std::string out;
  std::size_t kept = 0;
  for (const char32_t c : util::code_points(recommended_action)) {
    if (kept == kMaxSpokenCharacters) break;
    const bool punctuation = c == '.' || c == ',' || c == '!' || c == '?' || c == '\'' || c == '-';
    if (punctuation || util::is_alphanumeric(c) || util::is_white_space(c)) {
      util::append_utf8(out, c);
      ++kept;
    }
  }
  return out;
}

void finalize_verdict(platform::AppHandle& app, const std::shared_ptr<store::AppStore>& alert_store,
                      AppState& state, const store::SentrelSettings& settings,
                      store::Verdict verdict) {
  count_one(state, &ScreenWatchState::frame_counter);
  emit_thought(app, thought_icon(verdict.verdict), verdict.summary, false);
  const std::string verdict_json = store::to_json(verdict);
  app.emit("sentrel:verdict", verdict_json);

  const bool suspicious = verdict.verdict == "suspicious";
  const bool danger = verdict.verdict == "danger";
  if (suspicious || danger) {
    auto stored = alert_store ? alert_store->insert_alert(verdict, "none")
                              : Result<store::AlertRecord>(fail("no alert store registered"));
    if (stored) {
      app.emit("sentrel:alert", store::to_json(*stored));
      count_one(state, &ScreenWatchState::alert_counter);
    } else {
      util::write_stderr_line("sentrel: failed to persist alert: " + stored.error());
    }
  }
  if (suspicious) {
    (void)app.notify("NORVA Cybersecurity Agent \xe2\x80\x94 heads up", verdict.summary);
  }
  if (danger) {
    (void)app.notify("NORVA Cybersecurity Agent \xe2\x80\x94 danger", verdict.summary);
    if (verdict.intervene) {
      raise_overlay(app);
      app.emit("sentrel:breakglass", verdict_json);
      if (settings.voice_alerts) {
        const std::string spoken = speech_text(verdict.recommended_action);
        if (!util::trim(spoken).empty())
          (void)app.processes().spawn_detached("say", say_arguments(spoken));
      }
    }
  }
  update_badge(app, verdict.verdict);
}

}  // namespace sentrel::engine
