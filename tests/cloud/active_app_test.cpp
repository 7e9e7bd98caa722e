#include "cloud/active_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fake_tools.h"
#include "platform/posix/posix_process_runner.h"

namespace sentrel::analyze {
namespace {

using ::testing::ElementsAre;

TEST(ActiveApp, AsksSystemEventsForTheFrontmostProcess) {
  testing::FakeTools tools;
  platform::PosixProcessRunner processes;
  const struct {
    std::string body;
    std::string name;
  } cases[] = {
      {"printf '  Google Chrome\\n'", "Google Chrome"},
      {"printf 'Caf\\351\\n'", "Caf\xef\xbf\xbd"},
      {"printf 'Finder\\n'; exit 1", ""},
      {"exit 0", ""},
  };
  for (const auto& c : cases) {
    tools.add("osascript", c.body);
    EXPECT_EQ(active_app_name(processes), c.name) << c.body;
  }
  EXPECT_THAT(tools.calls("osascript")[0],
              ElementsAre("-e",
                          "tell application \"System Events\" to get name of first application "
                          "process whose frontmost is true"));
  tools.remove("osascript");
  testing::ScopedEnv path("PATH", tools.dir().string());
  EXPECT_EQ(active_app_name(processes), "");
}

}  // namespace
}  // namespace sentrel::analyze
