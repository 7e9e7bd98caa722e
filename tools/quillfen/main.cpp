// quillfen: inventories the installed packages and extensions of this machine (or of
// the tree given with --root) and writes them as JSON lines on standard output.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "inventory.h"
#include "scan_report.h"

int main(int argc, char** argv) {
  using namespace sentrel::quillfen;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto options = parse_command_line(args);
  if (!options) {
    std::fprintf(stderr, "quillfen: %s\n%s\n", options.error().c_str(), kUsage);
    return 2;
  }
  // The home folder is looked for under the root too, so a fixture tree can hold one.
  const char* home = std::getenv("HOME");
  std::string home_path = home != nullptr && home[0] == '/' ? home : "";
  const ScanRoot root(options->root, home_path);
  const auto report = render_report(options->profile, options->root.string(), collect_all(root));
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    std::perror("quillfen: writing the report");
    return 1;
  }
  return 0;
}
