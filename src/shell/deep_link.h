#pragma once

#include <string>
#include <string_view>

#include "platform/app_handle.h"

namespace sentrel::lib {

// The shell event through which later sign-in links arrive (a JSON array of link texts).
inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

// Reasons shown to the user on the welcome screen ("sentrel:auth-error").
inline constexpr std::string_view kMissingTokenReason =
    "Sign-in link was missing its token. Try again.";
inline constexpr std::string_view kUnverifiedReason =
    "We couldn't verify that sign-in. Please reopen the browser and try again.";
inline constexpr std::string_view kOtherAccountReason =
    "A different account is already connected. Sign out first to switch accounts.";
inline constexpr std::string_view kStoreFailedPrefix = "Couldn't store your session: ";

// Reads one link and, when it carries a token, starts finish_deep_link_auth on the
// blocking pool; returns at once. A link of another
// scheme is ignored; a link without a token emits the missing-token reason.
void handle_deep_link(platform::AppHandle& app, std::string_view link);

// Listener of "deep-link://new-url": the payload must be a JSON array of valid absolute
// URLs, each handed to handle_deep_link as the URL Standard serialises it, in order;
// anything else is ignored.
void on_deep_link_urls(platform::AppHandle& app, std::string_view payload);

// Completes a sign-in on the blocking pool: verifies the token with the service's
// whoami, refuses to replace another connected account, refreshes the token (keeping the
// link's token when that fails) and stores the account. Reports only through
// "sentrel:auth-error" and the events of the sign-in store.
void finish_deep_link_auth(platform::AppHandle& app, const std::string& token,
                           const std::string& email, const std::string& name);

// Emits "sentrel:auth-error" with {"reason": reason} to every window.
void emit_auth_error(platform::AppHandle& app, std::string_view reason);

}  // namespace sentrel::lib
