#pragma once

#include <string>

#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"

namespace sentrel::testing {

// Fake macOS tools for a manual check cycle that reaches the analysis service: a
// screencapture that writes a few bytes to the file named last, a sips that copies its
// input to its --out file, the frontmost application "Safari" and an empty clipboard.
inline void install_screen_tools(FakeTools& tools) {
  tools.add("screencapture", "for last; do :; done; printf 'PNGBYTES' > \"$last\"");
  tools.add("sips", "cp \"$3\" \"$5\"");
  tools.add("osascript", "echo Safari");
  tools.add("pbpaste", "exit 0");
}

// Answers for the connectivity probe and the frame analysis: a safe verdict.
inline void answer_checks(FakeService& service) {
  service.on("HEAD", "/", Reply::text(200, ""));
  service.on("POST", "/api/sentrel/analyze",
             Reply::json(200, R"({"verdict":"safe","confidence":0.9,"category":"none",)"
                              R"("summary":"Looks fine.","recommended_action":"None.",)"
                              R"("evidence":[],"intervene":false})"));
}

}  // namespace sentrel::testing
