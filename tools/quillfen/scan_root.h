#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sentrel::quillfen {

// What makes a folder the same folder however a path reaches it (links, ".."): its
// device and inode.
struct FolderKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FolderKey&) const = default;
};

// The system being scanned: every absolute path of that system is read under `root`
// on this machine ("/" for the machine itself). The collectors work with the scanned
// system's paths, which is also what the records name as their source files.
class ScanRoot {
 public:
  // `home` is the scanned system's home folder (an absolute path) or empty for none.
  ScanRoot(std::filesystem::path root, std::string home);

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] const std::string& home() const { return home_; }

  // Where a path of the scanned system lies on this machine.
  [[nodiscard]] std::filesystem::path host(const std::filesystem::path& system_path) const;

  // Whole contents of a regular file (symbolic links followed); none when it is missing,
  // not a regular file, larger than kMaxFileBytes or unreadable. Never blocks on a FIFO.
  [[nodiscard]] std::optional<std::string> read_file(
      const std::filesystem::path& system_path) const;

  // True when the path names a regular file (links followed).
  [[nodiscard]] bool is_file(const std::filesystem::path& system_path) const;
  // True when the path names a directory (links followed).
  [[nodiscard]] bool is_directory(const std::filesystem::path& system_path) const;
  // True when the path itself is a symbolic link.
  [[nodiscard]] bool is_symlink(const std::filesystem::path& system_path) const;

  // The names in a directory, sorted bytewise so the output order is stable; empty when
  // it cannot be listed.
  [[nodiscard]] std::vector<std::string> list(const std::filesystem::path& system_path) const;

  // The key of what the path reaches (links followed); none when it cannot be examined.
  [[nodiscard]] std::optional<FolderKey> folder_key(const std::filesystem::path& system_path) const;

  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

 private:
  std::filesystem::path root_;
  std::string home_;
};

}  // namespace sentrel::quillfen
