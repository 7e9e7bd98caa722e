#include "commands/alert_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/temp_home.h"
#include "platform/platform_constants.h"

namespace sentrel {
namespace {

using nlohmann::json;

TEST(ParseFilter, ReadsOnlyMembersOfTheRightKind) {
  struct Case {
    const char* label;
    std::optional<json> value;
    std::optional<std::string> verdict;
    std::optional<std::string> category;
    std::optional<std::uint64_t> since;
  };
  const Case cases[] = {
      {"absent", std::nullopt, {}, {}, {}},
      {"null", json(nullptr), {}, {}, {}},
      {"empty object", json::object(), {}, {}, {}},
      {"all members", json::parse(R"({"verdict":"danger","category":"phishing","since_ts":5})"),
       "danger", "phishing", 5u},
      {"empty strings kept", json::parse(R"({"verdict":"","category":"all"})"), "", "all", {}},
      {"largest since",
       json::parse(R"({"since_ts":18446744073709551615})"),
       {},
       {},
       18446744073709551615u},
      {"negative since", json::parse(R"({"since_ts":-1})"), {}, {}, {}},
      {"fractional since", json::parse(R"({"since_ts":1.5})"), {}, {}, {}},
      {"exponent since", json::parse(R"({"since_ts":1e3})"), {}, {}, {}},
      {"string since", json::parse(R"({"since_ts":"5"})"), {}, {}, {}},
      {"null members", json::parse(R"({"verdict":null,"category":3,"since_ts":null})"), {}, {}, {}},
      {"array", json::parse(R"([{"verdict":"danger"}])"), {}, {}, {}},
      {"string", json("danger"), {}, {}, {}},
      {"number", json(7), {}, {}, {}},
      {"other members ignored", json::parse(R"({"verdict":"safe","limit":3})"), "safe", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto filter = commands::parse_filter(c.value);
    EXPECT_EQ(filter.verdict, c.verdict);
    EXPECT_EQ(filter.category, c.category);
    EXPECT_EQ(filter.since_ts, c.since);
  }
}

TEST(WriteExport, WritesIntoDownloadsAndReplacesTheSameSecond) {
  testing::TempHome home;
  std::filesystem::create_directories(home.path() / "Downloads");
  const auto first = commands::write_export(platform::download_dir(), "[1]", 1'700'000'000);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, (home.path() / "Downloads" / "norva-agent-alerts-1700000000.json").string());
  const auto second = commands::write_export(platform::download_dir(), "[]", 1'700'000'000);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(testing::read_file(*first), "[]");
}

TEST(WriteExport, FollowsTheXdgDownloadFolder) {
  testing::TempHome home;
  testing::write_file(home.path() / ".config" / "user-dirs.dirs",
                      "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
  std::filesystem::create_directories(home.path() / "Téléchargements");
  const auto path = commands::write_export(platform::download_dir(), "[]", 0);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, (home.path() / "Téléchargements" / "norva-agent-alerts-0.json").string());
}

TEST(WriteExport, AMissingOrReadOnlyFolderIsAWriteError) {
  testing::TempHome home;
  const auto missing = commands::write_export(platform::download_dir(), "[]", 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "write export: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "Downloads"));  // never created

  if (geteuid() != 0) {  // root writes into read-only folders anyway
    std::filesystem::create_directories(home.path() / "Downloads");
    chmod((home.path() / "Downloads").c_str(), 0500);
    EXPECT_EQ(commands::write_export(platform::download_dir(), "[]", 1).error(),
              "write export: Permission denied");
  }
}

TEST(WriteExport, NoFolderMeansNoExportDirectory) {
  EXPECT_EQ(commands::write_export(std::nullopt, "[]", 1).error(), "no export directory");
  EXPECT_EQ(commands::export_file_name(1'700'000'000), "norva-agent-alerts-1700000000.json");
}

}  // namespace
}  // namespace sentrel
