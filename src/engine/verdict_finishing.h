#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/app_handle.h"
#include "store/records.h"
#include "store/settings.h"

namespace sentrel {
struct AppState;
namespace store {
class AppStore;
}
}  // namespace sentrel

namespace sentrel::engine {

// Makes a model's verdict visible, in this order: counts the frame, adds a thought with
// the summary, emits "sentrel:verdict"; stores a "suspicious" or "danger" verdict as an
// alert (emitting "sentrel:alert" and counting it; a failure goes to standard error as
// "sentrel: failed to persist alert: " + cause) and shows a notification; for a danger
// that intervenes shows and focuses the overlay window, emits "sentrel:breakglass" and,
// with voice alerts on, starts `say` with the spoken form of the recommended action
// without waiting; last recomputes the badge, which emits the status. Never fails.
// `alert_store` may be null when none is registered: the alert then counts as not stored.
void finalize_verdict(platform::AppHandle& app, const std::shared_ptr<store::AppStore>& alert_store,
                      AppState& state, const store::SentrelSettings& settings,
                      store::Verdict verdict);

// The text `say` is given: only Unicode letters and digits, white space and . , ! ? ' -
// are kept, and at most the first 240 kept characters.
[[nodiscard]] std::string speech_text(std::string_view recommended_action);

}  // namespace sentrel::engine
