#include "command_line.h"

#include <system_error>

namespace sentrel::quillfen {

Result<Options> parse_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return fail("missing command");
  if (args.front() != "scan") return fail("unknown command '" + args.front() + "'");
  Options options;
  bool root_given = false;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const auto& option = args[i];
    if (option != "--profile" && option != "--root") {
      return fail("unknown argument '" + option + "'");
    }
    if (i + 1 >= args.size()) return fail(option + " needs a value");
    const auto& value = args[i + 1];
    if (option == "--profile") {
      if (!options.profile.empty()) return fail("--profile given twice");
      if (value != "baseline") return fail("unknown profile '" + value + "'");
      options.profile = value;
    } else {
      if (root_given) return fail("--root given twice");
      std::error_code ec;
      if (value.empty() || !std::filesystem::is_directory(value, ec)) {
        return fail("--root '" + value + "' is not a directory");
      }
      options.root = value;
      root_given = true;
    }
  }
  if (options.profile.empty()) return fail("missing --profile");
  if (!root_given) options.root = "/";
  return options;
}

}  // namespace sentrel::quillfen
