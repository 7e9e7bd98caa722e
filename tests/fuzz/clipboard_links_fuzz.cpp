// What the clipboard watcher does with a newly copied text, on arbitrary bytes: pick out
// the links and classify each. Every link must begin with a lower-case scheme, and every
// alert must carry its link unchanged with one of the three severities.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitors/phishsim.h"
#include "platform/system_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sentrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::SystemClock clock;
  for (const auto& link : phishsim::extract_urls(text)) {
    if (!link.starts_with("http://") && !link.starts_with("https://")) std::abort();
    const auto alert = phishsim::classify(link, clock);
    if (!alert) continue;
    if (alert->url != link || alert->reason.empty()) std::abort();
    if (alert->severity != "high" && alert->severity != "medium" && alert->severity != "low") {
      std::abort();
    }
  }
  return 0;
}
