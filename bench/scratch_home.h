// A private HOME and data directory for the life of a benchmark, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sentrel::bench {

class ScratchHome {
 public:
  ScratchHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sentrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  [[nodiscard]] std::filesystem::path database() const {
    return root_ / "data" / "io.norva.sentrel" / "sentrel.sqlite3";
  }

  // Back to a first start: the data directory and the database in it are gone.
  void remove_data() const {
    std::error_code ignored;
    std::filesystem::remove_all(root_ / "data", ignored);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace sentrel::bench
