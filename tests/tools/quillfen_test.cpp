// quillfen: the metadata readers, the command line and whole scans of a fixture tree.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_line.h"
#include "metadata_parsers.h"
#include "package_record.h"
#include "stand_in_harness.h"

namespace sentrel::quillfen {
namespace {

using testing::ScopedEnv;
using testing::TempHome;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// ---- metadata readers ---------------------------------------------------------------

TEST(DpkgStatus, KeepsPackagesWhoseFilesAreOnDisk) {
  const std::string text =
      "Package: kept-installed\nStatus: install ok installed\nVersion: 1.0-1\n"
      "Description: first line\n more text: with a colon\n"
      "\n"
      "Package: gone-config-files\nStatus: deinstall ok config-files\nVersion: 2.0\n"
      "\n \t\n"  // a blank line of white space also ends a paragraph
      "Package: gone-purged\nStatus: purge ok not-installed\nVersion: 3.0\n"
      "\n"
      "Package: kept-unpacked\nStatus: install reinstreq unpacked\nVersion: 4.0\n"
      "\n"
      "Package: no-version\nStatus: install ok installed\n"
      "\n"
      "Package: no-status\nVersion: 5.0\n"
      "\r\n"
      "package: Kept-Lower-Keys\r\nSTATUS: hold ok installed\r\nversion:  1:6.0~rc1  \r\n";
  const auto packages = parse_dpkg_status(text);
  ASSERT_EQ(packages.size(), 3u);
  EXPECT_EQ(packages[0].name, "kept-installed");
  EXPECT_EQ(packages[0].version, "1.0-1");
  EXPECT_EQ(packages[1].name, "kept-unpacked");
  EXPECT_EQ(packages[2].name, "Kept-Lower-Keys");
  EXPECT_EQ(packages[2].version, "1:6.0~rc1");
}

TEST(CoreMetadata, ReadsTheFirstHeadersBeforeTheBody) {
  const auto distribution = parse_core_metadata(
      "Metadata-Version: 2.1\r\nname: Foo_Bar\r\nVERSION: 2.0.0\r\nVersion: 9\r\n\r\n"
      "Name: body-text\n");
  ASSERT_TRUE(distribution.has_value());
  EXPECT_EQ(distribution->name, "Foo_Bar");
  EXPECT_EQ(distribution->version, "2.0.0");

  // A Version that only the body mentions is no version.
  EXPECT_FALSE(parse_core_metadata("Name: foo\n\nVersion: 1.0\n").has_value());
  EXPECT_FALSE(parse_core_metadata("Name: foo\nVersion:\n").has_value());
  EXPECT_FALSE(parse_core_metadata("").has_value());
}

TEST(CoreMetadata, NormalizesNamesAsPep503) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"requests", "requests"},
      {"Zope.Interface_Extras", "zope-interface-extras"},
      {"FRIENDLY__..--Bard", "friendly-bard"},
      {"a-_b", "a-b"},
      {"_leading.", "-leading-"},
  };
  for (const auto& [name, normalized] : cases)
    EXPECT_EQ(normalize_pep503(name), normalized) << name;
}

TEST(Manifests, NeedNonEmptyStrings) {
  const auto npm = parse_npm_manifest(R"({"name":"@Scope/Pkg","version":"1.0.0","x":[1]})");
  ASSERT_TRUE(npm.has_value());
  EXPECT_EQ(npm->name, "@Scope/Pkg");
  EXPECT_EQ(npm->version, "1.0.0");
  for (const char* bad : {R"({"name":"x","version":1})", R"({"name":"","version":"1"})",
                          R"({"version":"1"})", R"(["name","version"])", R"({"name":"x",)", ""}) {
    EXPECT_FALSE(parse_npm_manifest(bad).has_value()) << bad;
  }

  const auto extension =
      parse_vscode_manifest(R"({"name":"python","publisher":"ms-python","version":"2024.2.1"})");
  ASSERT_TRUE(extension.has_value());
  EXPECT_EQ(extension->name, "ms-python.python");
  EXPECT_FALSE(parse_vscode_manifest(R"({"name":"python","version":"1.0.0"})").has_value());
}

TEST(PackageLine, IsValidJsonEvenForInvalidUtf8) {
  const auto line = to_json_line({"deb", "bad\xff\"name", "bad\xff\"name", "1.0", "/s"});
  EXPECT_EQ(line,
            "{\"record_type\":\"package\",\"ecosystem\":\"deb\",\"package_name\":"
            "\"bad\xef\xbf\xbd\\\"name\","
            "\"normalized_name\":\"bad\xef\xbf\xbd\\\"name\",\"version\":\"1.0\",\"source_file\":"
            "\"/s\"}");
}

// ---- command line -------------------------------------------------------------------

TEST(CommandLine, AcceptsOnlyTheBaselineScan) {
  const auto plain = parse_command_line({"scan", "--profile", "baseline"});
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_EQ(plain->profile, "baseline");
  EXPECT_EQ(plain->root, "/");

  TempHome home;
  const auto rooted =
      parse_command_line({"scan", "--root", home.path().string(), "--profile", "baseline"});
  ASSERT_TRUE(rooted.has_value()) << rooted.error();
  EXPECT_EQ(rooted->root, home.path());

  const std::vector<std::vector<std::string>> bad = {
      {},
      {"scan"},
      {"list", "--profile", "baseline"},
      {"scan", "--profile"},
      {"scan", "--profile", "strict"},
      {"scan", "--profile", "Baseline"},
      {"scan", "--profile", "baseline", "--profile", "baseline"},
      {"scan", "--profile", "baseline", "--verbose"},
      {"scan", "--profile", "baseline", "--root", (home.path() / "missing").string()},
      {"scan", "--profile", "baseline", "--root", ""},
  };
  for (const auto& args : bad) {
    EXPECT_FALSE(parse_command_line(args).has_value()) << ::testing::PrintToString(args);
  }
}

TEST(QuillfenProgram, BadUsageExitsTwoWithTheUsageOnStandardError) {
  TempHome home;
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"scan", "--profile", "full"},
                                               {"scan", "--profile", "baseline", "-v"}}) {
    const auto run = testing::run_program(QUILLFEN_PROGRAM, args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(kUsage), std::string::npos) << run.err;
  }
}

// ---- whole scans --------------------------------------------------------------------

TEST(QuillfenProgram, ScansTheFixtureTree) {
  TempHome home;
  // The home folder is looked for under the root.
  ScopedEnv home_env("HOME", "/home/alice");
  const auto root = testing::fixture_path("quillfen").string();
  const auto run =
      testing::run_program(QUILLFEN_PROGRAM, {"scan", "--profile", "baseline", "--root", root});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> expected = {
      R"({"record_type":"scan_started","scanner":"quillfen","scanner_version":"0.1.0","profile":"baseline","root":")" +
          root + R"("})",
      R"({"record_type":"package","ecosystem":"deb","package_name":"openssl","normalized_name":"openssl","version":"3.0.15-1~deb12u1","source_file":"/var/lib/dpkg/status"})",
      R"({"record_type":"package","ecosystem":"deb","package_name":"zlib1g","normalized_name":"zlib1g","version":"1:1.2.13.dfsg-1","source_file":"/var/lib/dpkg/status"})",
      R"({"record_type":"package","ecosystem":"npm","package_name":"@babel/core","normalized_name":"@babel/core","version":"7.24.0","source_file":"/usr/local/lib/node_modules/@babel/core/package.json"})",
      R"({"record_type":"package","ecosystem":"npm","package_name":"semver","normalized_name":"semver","version":"6.3.1","source_file":"/usr/local/lib/node_modules/@babel/core/node_modules/semver/package.json"})",
      R"({"record_type":"package","ecosystem":"npm","package_name":"left-pad","normalized_name":"left-pad","version":"1.3.0","source_file":"/usr/local/lib/node_modules/left-pad/package.json"})",
      R"({"record_type":"package","ecosystem":"pypi","package_name":"six","normalized_name":"six","version":"1.16.0","source_file":"/usr/lib/python3/dist-packages/six-1.16.0.egg-info/PKG-INFO"})",
      R"({"record_type":"package","ecosystem":"pypi","package_name":"Zope.Interface_Extras","normalized_name":"zope-interface-extras","version":"5.0","source_file":"/home/alice/.local/lib/python3.11/site-packages/Zope.Interface_Extras-5.0.dist-info/METADATA"})",
      R"({"record_type":"package","ecosystem":"vscode","package_name":"ms-python.python","normalized_name":"ms-python.python","version":"2024.2.1","source_file":"/home/alice/.vscode/extensions/ms-python.python-2024.2.1/package.json"})",
      R"({"record_type":"summary","packages":8,"ecosystems":{"deb":2,"npm":3,"pypi":2,"vscode":1},"skipped_files":1})",
  };
  EXPECT_EQ(lines_of(run.out), expected);
  EXPECT_TRUE(run.out.ends_with("}\n"));
}

// Special files where metadata belongs must neither hang the scan nor end it; a prefix
// reached twice through a link is read once.
TEST(QuillfenProgram, SurvivesSpecialFilesAndLinkedPrefixes) {
  TempHome home;
  ScopedEnv home_env("HOME", "/home/bob");
  const auto root = home.path() / "system";
  std::filesystem::create_directories(root / "var/lib/dpkg");
  ASSERT_EQ(mkfifo((root / "var/lib/dpkg/status").c_str(), 0644), 0);
  std::filesystem::create_directories(root / "usr/local/lib/node_modules/fifo");
  ASSERT_EQ(mkfifo((root / "usr/local/lib/node_modules/fifo/package.json").c_str(), 0644), 0);
  testing::write_file(root / "usr/lib/python3.11/site-packages/idna-3.6.dist-info/METADATA",
                      "Name: idna\nVersion: 3.6\n");
  std::filesystem::create_directory_symlink("python3.11", root / "usr/lib/python3");
  std::filesystem::create_directories(root / "home/bob/.vscode/extensions/bad.one-1.0.0");
  std::filesystem::create_directory(root /
                                    "home/bob/.vscode/extensions/bad.one-1.0.0/package.json");

  const auto run = testing::run_program(QUILLFEN_PROGRAM,
                                        {"scan", "--profile", "baseline", "--root", root.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(
      lines[1],
      R"({"record_type":"package","ecosystem":"pypi","package_name":"idna","normalized_name":"idna","version":"3.6","source_file":"/usr/lib/python3/site-packages/idna-3.6.dist-info/METADATA"})");
  EXPECT_EQ(
      lines[2],
      R"({"record_type":"summary","packages":1,"ecosystems":{"deb":0,"npm":0,"pypi":1,"vscode":0},"skipped_files":0})");
}

// npm folders linked back up the tree ({a,b,c}/node_modules -> ..) must neither make the
// scan endless nor list a package more than once.
TEST(QuillfenProgram, ReadsEachFolderOnceWhateverLinksLeadBackToIt) {
  for (const std::vector<std::string>& packages :
       {std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b", "c"}}) {
    TempHome home;
    ScopedEnv home_env("HOME", "/home/carol");
    const auto root = home.path() / "system";
    const auto node_modules = root / "usr/lib/node_modules";
    for (const auto& name : packages) {
      testing::write_file(node_modules / name / "package.json",
                          R"({"name":")" + name + R"(","version":"1.0.0"})");
      std::filesystem::create_directory_symlink("..", node_modules / name / "node_modules");
    }
    // Bounded by coreutils' timeout: an endless scan fails here instead of hanging.
    const auto run = testing::run_program("timeout", {"60", QUILLFEN_PROGRAM, "scan", "--profile",
                                                      "baseline", "--root", root.string()});
    ASSERT_EQ(run.exit_code, 0) << packages.size() << " packages: " << run.err;
    std::vector<std::string> listed;
    for (const auto& line : lines_of(run.out)) {
      const auto record = nlohmann::json::parse(line);
      if (record["record_type"] == "package") listed.push_back(record["package_name"]);
    }
    EXPECT_EQ(listed, packages);
  }
}

}  // namespace
}  // namespace sentrel::quillfen
