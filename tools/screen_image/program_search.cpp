#include "program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sentrel::screen_image {

std::optional<std::string> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const auto colon = folders.find(':');
    // An empty entry is the current folder.
    const std::string_view folder = colon == 0 || folders.empty() ? "." : folders.substr(0, colon);
    std::string candidate(folder);
    candidate += '/';
    candidate += name;
    struct stat status {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace sentrel::screen_image
