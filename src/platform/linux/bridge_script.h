#pragma once

#include <string>
#include <string_view>

namespace sentrel::desktop {

// Name of the script message handler through which the pages talk to the shell.
inline constexpr const char* kBridgeHandler = "norva";

// Name of the page function through which the shell delivers events; it is called with
// two string arguments (event name, payload JSON text) and never through script text.
inline constexpr const char* kDeliverFunction = "__norva_deliver";

// The page-side bridge injected at document start into every page of the window with
// this label: window.__NORVA__ = { invoke, listen, openUrl, window: { label, show, hide,
// focus } }. The label is embedded as a JSON string literal.
std::string bridge_script(std::string_view window_label);

// The body of the function the shell runs to deliver one event (arguments `event` and
// `payload`): parses the payload as JSON and hands it to the page's listeners.
std::string_view deliver_function_body();

}  // namespace sentrel::desktop
