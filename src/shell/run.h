#pragma once

namespace sentrel {

// The process: builds the shared state, opens the store (failing with exit status 101),
// seeds the alert counter, hands everything to the desktop shell and runs its event loop.
// Answers the exit status when start-up ends early; otherwise the shell ends the process.
int run();

}  // namespace sentrel
