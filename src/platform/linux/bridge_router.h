#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_call.h"
#include "platform/desktop_shell.h"
#include "util/result.h"

namespace sentrel::desktop {

// What the bridge hands on to the rest of the shell.
struct BridgeServices {
  // Starts a command; false when the name is unknown.
  std::function<bool(platform::CommandCall)> dispatch;
  // Opens a URL with the desktop's handler.
  std::function<Status(std::string_view url)> open_url;
  // Shows, hides or focuses the window with this label ("show", "hide", "focus").
  std::function<Status(std::string_view label, std::string_view op)> window_op;
};

// Answers a page's request: a JSON text {"ok":value} or {"error":text}. May be called from
// any thread; only the first answer counts.
using BridgeAnswer = std::function<void(std::string reply_json)>;

std::string ok_reply(std::string_view result_json);
std::string error_reply(std::string_view text);

// Whether a page may have this URL opened: http, https or mailto (scheme compared without
// case), a mail link with no fields but subject, body, cc and bcc. Other schemes (file,
// custom handlers, javascript, ...) could start programs.
bool is_openable_url(std::string_view url);

// Handles one bridge message from the window with this label. The label comes from the
// view that sent the message, never from the message. A message nested deeper than
// commands::kMaxMessageDepth is refused before it is parsed; a command call keeps its
// argument object's own text. Grants are enforced here: a window without the open-URL
// grant is refused with "not allowed"; commands are open to every window and reach
// `dispatch` with the window's label; unknown commands are rejected with
// "command <name> not found".
void route_bridge_message(const std::vector<platform::WindowGrant>& grants,
                          const std::string& label, const std::string& message, BridgeAnswer answer,
                          const BridgeServices& services);

}  // namespace sentrel::desktop
