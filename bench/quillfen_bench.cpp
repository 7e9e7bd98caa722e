// quillfen: reading a large dpkg status file, and a whole inventory of a synthetic system
// the size of a busy developer machine (3000 Debian packages, 2000 npm packages of which
// half are nested dependencies, 300 Python distributions, 40 VS Code extensions).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "inventory.h"
#include "metadata_parsers.h"

namespace {

namespace fs = std::filesystem;
using namespace sentrel::quillfen;

std::string dpkg_status_text(int packages) {
  std::string text;
  for (int i = 0; i < packages; ++i) {
    text += "Package: package-" + std::to_string(i) + "\nStatus: install ok installed\n";
    text += "Priority: optional\nSection: libs\nInstalled-Size: 1234\nArchitecture: amd64\n";
    text += "Version: 1:" + std::to_string(i) + ".2.3-1+deb12u1\nDepends: libc6 (>= 2.34)\n";
    text += "Description: synthetic package\n a longer description line\n .\n more\n\n";
  }
  return text;
}

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class SyntheticSystem {
 public:
  SyntheticSystem() {
    std::string pattern = (fs::temp_directory_path() / "quillfen-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    write(root_ / "var/lib/dpkg/status", dpkg_status_text(3000));
    const auto npm = root_ / "usr/lib/node_modules";
    for (int i = 0; i < 1000; ++i) {
      const auto name = "pkg-" + std::to_string(i);
      write(npm / name / "package.json",
            R"({"name":")" + name + R"(","version":"1.0.)" + std::to_string(i) + R"("})");
      write(npm / name / "node_modules/dep/package.json", R"({"name":"dep","version":"2.0.0"})");
    }
    const auto site = root_ / "usr/lib/python3/dist-packages";
    for (int i = 0; i < 300; ++i) {
      write(site / ("Dist_" + std::to_string(i) + "-1.0.dist-info/METADATA"),
            "Metadata-Version: 2.1\nName: Dist_" + std::to_string(i) + "\nVersion: 1.0\n\nbody\n");
    }
    const auto extensions = root_ / "home/user/.vscode/extensions";
    for (int i = 0; i < 40; ++i) {
      write(extensions / ("pub.ext" + std::to_string(i) + "-1.0.0/package.json"),
            R"({"publisher":"pub","name":"ext)" + std::to_string(i) + R"(","version":"1.0.0"})");
    }
  }
  ~SyntheticSystem() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

void BM_ParseDpkgStatus(benchmark::State& state) {
  const auto text = dpkg_status_text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parse_dpkg_status(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseDpkgStatus)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_InventorySyntheticSystem(benchmark::State& state) {
  const SyntheticSystem system;
  const ScanRoot root(system.root(), "/home/user");
  std::size_t records = 0;
  for (auto _ : state) {
    const auto inventory = collect_all(root);
    records = inventory.records.size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_InventorySyntheticSystem)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
