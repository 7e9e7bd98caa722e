#include "platform/platform_constants.h"

#include <gtest/gtest.h>

#include "fakes/temp_home.h"

namespace sentrel::platform {
namespace {

namespace fs = std::filesystem;

// XDG folders must be absolute: a relative value is invalid and ignored, or the files
// would move with the working folder the program was started from.
TEST(PlatformConstants, RelativeXdgFoldersAreIgnored) {
  testing::TempHome home;
  const fs::path& root = home.path();
  testing::write_file(root / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n");
  testing::write_file(root / "elsewhere" / "user-dirs.dirs",
                      "XDG_DOWNLOAD_DIR=\"/srv/elsewhere\"\n");
  const fs::path share = root / ".local" / "share";
  const struct {
    const char* variable;
    std::optional<std::string> value;
    std::optional<fs::path> (*read)();
    std::optional<fs::path> expected;
  } cases[] = {
      {"XDG_DATA_HOME", std::nullopt, data_dir_base, share},
      {"XDG_DATA_HOME", "", data_dir_base, share},
      {"XDG_DATA_HOME", "data", data_dir_base, share},
      {"XDG_DATA_HOME", "./data", data_dir_base, share},
      {"XDG_DATA_HOME", "/srv/data", data_dir_base, "/srv/data"},
      {"XDG_CONFIG_HOME", std::nullopt, download_dir, root / "Dl"},
      {"XDG_CONFIG_HOME", "elsewhere", download_dir, root / "Dl"},
      {"XDG_CONFIG_HOME", (root / "elsewhere").string(), download_dir, "/srv/elsewhere"},
      {"XDG_RUNTIME_DIR", std::nullopt, user_runtime_dir, std::nullopt},
      {"XDG_RUNTIME_DIR", "runtime", user_runtime_dir, std::nullopt},
      {"XDG_RUNTIME_DIR", "/run/user/1000", user_runtime_dir, "/run/user/1000"},
  };
  // Relative values would resolve against the working folder: make it one that holds the
  // files they name, so that reading one by mistake shows.
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  for (const auto& c : cases) {
    testing::ScopedEnv variable(c.variable, c.value);
    EXPECT_EQ(c.read(), c.expected) << c.variable << "=" << c.value.value_or("(unset)");
  }
  fs::current_path(previous);
}

}  // namespace
}  // namespace sentrel::platform
