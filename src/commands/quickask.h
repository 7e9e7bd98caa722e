#pragma once

#include "platform/app_handle.h"

namespace sentrel::quickask {

// Shows the quick-ask window centred on its monitor and focused, or hides it when it is
// visible. Does nothing without a "quickask" window; every window failure is ignored.
void toggle(platform::AppHandle& app);

}  // namespace sentrel::quickask
