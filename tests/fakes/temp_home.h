#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sentrel::testing {

// Sets one environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A fresh temporary HOME with the XDG folders inside it (XDG_RUNTIME_DIR included), so
// that the data directory, settings, database, exports and screen captures never touch
// the real user's files or another test's. Removed afterwards.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return root_; }
  // $XDG_DATA_HOME/io.norva.sentrel: where the application keeps its files.
  [[nodiscard]] std::filesystem::path data_dir() const;
  // $XDG_RUNTIME_DIR/io.norva.sentrel: where the screen captures are written.
  [[nodiscard]] std::filesystem::path capture_dir() const;

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A fixture file under tests/fixtures.
std::filesystem::path fixture_path(const std::string& relative);

}  // namespace sentrel::testing
