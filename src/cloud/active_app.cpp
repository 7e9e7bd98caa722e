#include "cloud/active_app.h"

#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::analyze {

std::string active_app_name(platform::ProcessRunner& processes) {
  const auto output = processes.run(
      "osascript",
      {"-e",
       R"(tell application "System Events" to get name of first application process whose frontmost is true)"});
  if (!output || !output->succeeded()) return {};
  return std::string(util::trim(util::decode_lossy(output->out)));
}

}  // namespace sentrel::analyze
