#include "monitors/supplychain.h"

#include <gtest/gtest.h>

namespace sentrel::supplychain {
namespace {

store::SupplyChainFinding finding(std::string severity) {
  return {"npm", "pkg", "1.0.0", "/p", std::move(severity), "adv"};
}

std::string catalog(const std::string& entries) {
  return R"({"schema_version":"0.1.0","entries":[)" + entries + "]}";
}

std::string package(const std::string& ecosystem, const std::string& name,
                    const std::string& version, const std::string& source) {
  return R"({"record_type":"package","ecosystem":")" + ecosystem + R"(","normalized_name":")" +
         name + R"(","version":")" + version + R"(","source_file":")" + source + "\"}\n";
}

TEST(Grading, ScoreBoundariesAndPenalties) {
  const struct {
    std::vector<std::string> severities;
    const char* grade;
    std::uint32_t score;
  } cases[] = {
      {{}, "A", 100},
      {{"low"}, "A", 95},
      {{"HIGH"}, "A", 95},  // severities are compared exactly
      {{"low", "low"}, "A", 90},
      {{"medium", "low"}, "B", 83},
      {{"high"}, "B", 75},
      {{"high", "low"}, "C", 70},
      {{"critical"}, "C", 60},
      {{"high", "high", "low", "low"}, "D", 40},
      {{"high", "medium", "medium", "medium"}, "F", 39},
      {{"critical", "critical", "high"}, "F", 0},
      {{"critical", "critical", "critical"}, "F", 0},
  };
  for (const auto& c : cases) {
    std::vector<store::SupplyChainFinding> findings;
    for (const auto& severity : c.severities) findings.push_back(finding(severity));
    const Grade grade = grade_for(findings);
    EXPECT_EQ(grade.grade, c.grade) << c.score;
    EXPECT_EQ(grade.score, c.score);
  }
}

TEST(Catalog, RejectsWhatItCannotUseWithItsOwnText) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"[]", "catalog must be a JSON object, not a bare array"},
      {R"("catalog")", "catalog must be a JSON object, not a bare array"},
      {"42", "catalog must be a JSON object, not a bare array"},
      {R"({"schema_version":"0.2.0","entries":[]})", "unsupported catalog schema_version: 0.2.0"},
      {R"({"entries":[]})", "unsupported catalog schema_version: "},
      {R"({"schema_version":0.1,"entries":[]})", "unsupported catalog schema_version: "},
      {R"({"schema_version":"0.1.0"})", "catalog missing entries[]"},
      {R"({"schema_version":"0.1.0","entries":{}})", "catalog missing entries[]"},
  };
  for (const auto& c : cases) {
    const auto result = build_result("", c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), c.error);
  }
  // A number beyond the range of a double is a reading error too, not an exception.
  for (const char* broken :
       {"", "{", "not json", "{\"schema_version\":\"0.1.0\"} trailing", "1e400",
        R"({"schema_version":"0.1.0","entries":[{"versions":["1"],"cvss":-1e999}]})"}) {
    const auto result = build_result("", broken);
    ASSERT_FALSE(result) << broken;
    EXPECT_EQ(result.error().rfind("catalog json: ", 0), 0u) << result.error();
    EXPECT_GT(result.error().size(), std::string("catalog json: ").size());
  }
  // The message names the place of the fault; the body's own bytes stay out of it.
  const auto quoted =
      build_result("", "{\"schema_version\":\"0.1.0\",\"entries\":[\"sekrit\x01\"]}");
  ASSERT_FALSE(quoted);
  EXPECT_EQ(quoted.error().find("sekrit"), std::string::npos) << quoted.error();
}

TEST(Catalog, ReadsEntriesWithTheirDefaults) {
  const auto entries = read_catalog(catalog(
      R"({"id":"A-1","name":"Bad","ecosystem":"PyPI","package":"Requests","versions":["1.0",2,"V1.0"],"severity":""},)"
      R"(7,{"versions":"1.0","severity":3,"extra":{"deep":[1]}})"));
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 3u);
  const CatalogEntry& first = (*entries)[0];
  EXPECT_EQ(first.ecosystem, "pypi");
  EXPECT_EQ(first.package, "requests");
  EXPECT_EQ(first.versions, (std::vector<std::string>{"1.0", "V1.0"}));
  EXPECT_EQ(first.severity, "");
  for (std::size_t i = 1; i < 3; ++i) {
    const CatalogEntry& empty = (*entries)[i];
    EXPECT_EQ(empty.id, "");
    EXPECT_EQ(empty.package, "");
    EXPECT_TRUE(empty.versions.empty());
    EXPECT_EQ(empty.severity, "medium");
  }
}

TEST(ScannerOutput, KeepsOnlyPackageRecordsAndReadsTheirNames) {
  const std::string output =
      "\n   \n"
      "not json at all\n"
      "[1,2]\n"
      R"({"record_type":"extension","ecosystem":"vscode","normalized_name":"x"})"
      "\n"
      R"({"record_type":"package","ecosystem":"PyPI","normalized_name":null,"package_name":"Requests","version":"1.0"})"
      "\n"
      R"({"record_type":"package","ecosystem":"NPM","package_name":"Left-Pad","version":"1.3.0","source_file":"/a/package-lock.json"})"
      "\r\n"
      R"(  {"record_type":"package","ecosystem":3,"normalized_name":"ÉCLAIR","version":7}  )"
      "\n"
      R"({"record_type":"package")";  // cut off: not a JSON value
  const auto packages = read_packages(output);
  ASSERT_EQ(packages.size(), 3u);
  EXPECT_EQ(packages[0].name, "");  // null normalized name is not replaced
  EXPECT_EQ(packages[0].ecosystem, "pypi");
  EXPECT_EQ(packages[1].name, "left-pad");
  EXPECT_EQ(packages[1].ecosystem, "npm");
  EXPECT_EQ(packages[1].source_file, "/a/package-lock.json");
  EXPECT_EQ(packages[2].name,
            "\xc3\xa9"
            "clair");
  EXPECT_EQ(packages[2].ecosystem, "");
  EXPECT_EQ(packages[2].version, "");
}

TEST(Matching, OneFindingPerPackageVersionFromTheFirstMatch) {
  const std::string output = package("PyPI", "Requests", "2.31.0", "/venv/a/METADATA") +
                             package("pypi", "requests", "2.31.0", "/venv/b/METADATA") +
                             package("npm", "left-pad", "1.0", "/web/package-lock.json") +
                             package("npm", "left-pad", "1.0.0", "/web2/package-lock.json") +
                             package("npm", "event-stream", "3.3.6", "/x/package.json") +
                             package("cargo", "requests", "2.31.0", "/Cargo.lock");
  const std::string entries = catalog(
      R"({"id":"GHSA-1","name":"Requests credential leak","ecosystem":"pypi","package":"REQUESTS","versions":["2.30.0","2.31.0"],"severity":"high"},)"
      R"({"id":"GHSA-2","name":"Second advisory","ecosystem":"PyPI","package":"requests","versions":["2.31.0"],"severity":"critical"},)"
      R"({"id":"NPM-9","ecosystem":"npm","package":"left-pad","versions":["1.0.0","V1.0"]},)"
      R"({"id":"NPM-10","name":"","ecosystem":"npm","package":"event-stream","versions":["3.3.6"],"severity":"Critical"})");
  const auto result = build_result(output, entries);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(result->findings.size(), 3u);
  const auto& first = result->findings[0];
  EXPECT_EQ(first.ecosystem, "pypi");
  EXPECT_EQ(first.name, "requests");
  EXPECT_EQ(first.version, "2.31.0");
  EXPECT_EQ(first.source_path, "/venv/a/METADATA");
  EXPECT_EQ(first.severity, "high");
  EXPECT_EQ(first.advisory, "Requests credential leak");
  const auto& second = result->findings[1];
  EXPECT_EQ(second.version, "1.0.0");  // "1.0" matches neither "1.0.0" nor "V1.0"
  EXPECT_EQ(second.severity, "medium");
  EXPECT_EQ(second.advisory, "NPM-9");
  const auto& third = result->findings[2];
  EXPECT_EQ(third.advisory, "NPM-10");
  EXPECT_EQ(third.severity, "Critical");
  EXPECT_EQ(result->score, 100u - 25 - 12 - 5);
  EXPECT_EQ(result->grade, "D");
}

TEST(Matching, NothingToReportGivesAFullScore) {
  for (const auto& [output, entries] : std::vector<std::pair<std::string, std::string>>{
           {"", catalog(R"({"ecosystem":"npm","package":"x","versions":["1"]})")},
           {package("npm", "x", "1", "/p"), catalog("")},
           {"\xff\xfe garbage \x00\n", catalog("")}}) {
    const auto result = build_result(output, entries);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->grade, "A");
    EXPECT_EQ(result->score, 100u);
    EXPECT_TRUE(result->findings.empty());
  }
}

TEST(Matching, EnormousLinesAndDeepNestingAreJustSkipped) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string output =
      deep + "\n" + std::string(1 << 20, 'x') + "\n" + package("npm", "x", "1", "/p");
  const auto result =
      build_result(output, catalog(R"({"ecosystem":"npm","package":"x","versions":["1"]})"));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->findings.size(), 1u);
  EXPECT_FALSE(build_result("", deep));
}

}  // namespace
}  // namespace sentrel::supplychain
