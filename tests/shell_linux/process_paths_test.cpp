#include "platform/linux/process_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "fakes/temp_home.h"

namespace sentrel::desktop {
namespace {

// Files made next to the test program for the life of a test.
class BesideExecutable {
 public:
  explicit BesideExecutable(const std::string& name) : path_(*executable_dir() / name) {}
  ~BesideExecutable() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  void write(bool executable) {
    std::ofstream(path_) << "#!/bin/sh\n";
    chmod(path_.c_str(), executable ? 0755 : 0644);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(ProcessPaths, SideProgramsAreExecutableFilesNextToTheExecutable) {
  ASSERT_TRUE(executable_dir());
  EXPECT_EQ(*executable_dir() / "shell_linux_tests", std::filesystem::canonical("/proc/self/exe"));

  BesideExecutable program("sentrel-side-program-test");
  EXPECT_EQ(side_program_path("sentrel-side-program-test"), std::nullopt);
  program.write(false);
  EXPECT_EQ(side_program_path("sentrel-side-program-test"), std::nullopt);
  program.write(true);
  EXPECT_EQ(side_program_path("sentrel-side-program-test"), program.path().string());

  BesideExecutable folder("sentrel-side-folder-test");
  std::filesystem::create_directory(folder.path());
  EXPECT_EQ(side_program_path("sentrel-side-folder-test"), std::nullopt);
  for (const char* name : {"", ".", "..", "/bin/sh", "../shell_linux/shell_linux_tests"}) {
    EXPECT_EQ(side_program_path(name), std::nullopt) << name;
  }
}

TEST(ProcessPaths, TheStandInToolsGoFirstOnPath) {
  sentrel::testing::ScopedEnv path("PATH", std::string("/usr/bin:/bin"));
  put_stand_in_tools_on_path();
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin");  // no folder, no change

  BesideExecutable tools("macos-tools");
  std::filesystem::create_directory(tools.path());
  put_stand_in_tools_on_path();
  EXPECT_EQ(std::string(std::getenv("PATH")), tools.path().string() + ":/usr/bin:/bin");
}

TEST(ProcessPaths, LaunchArgumentsAreTheCommandLine) {
  const auto arguments = launch_arguments();
  ASSERT_GE(arguments.size(), 2U);
  EXPECT_NE(arguments[0].find("shell_linux_tests"), std::string::npos);
  EXPECT_EQ(arguments[1].rfind("--gtest_filter=", 0), 0U);
}

}  // namespace
}  // namespace sentrel::desktop
