// The data directory holds chats, alert summaries and the egress log: it and the
// database are the user's alone, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "fakes/memory_keychain.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"
#include "store/settings.h"

namespace sentrel::store {
namespace {

namespace fs = std::filesystem;

// The usual file-creation mask, which leaves new folders 0755 and files 0644.
class UsualUmask {
 public:
  UsualUmask() : previous_(::umask(022)) {}
  ~UsualUmask() { ::umask(previous_); }
  UsualUmask(const UsualUmask&) = delete;
  UsualUmask& operator=(const UsualUmask&) = delete;

 private:
  mode_t previous_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(PrivateDataFiles, WhateverMakesTheDataDirectoryMakesItOwnerOnly) {
  UsualUmask umask;
  testing::MemoryKeychain keychain;
  const struct {
    const char* name;
    std::function<bool()> first_use;
  } cases[] = {
      {"opening the store", [] { return AppStore::open().has_value(); }},
      {"saving the settings",
       [&] { return save_settings(keychain, SentrelSettings{}).has_value(); }},
      {"loading the settings", [&] { return load_settings(keychain) == SentrelSettings{}; }},
  };
  for (const auto& c : cases) {
    testing::TempHome home;
    // The folders above the data directory are missing too, as on a fresh account.
    testing::ScopedEnv no_data_home("XDG_DATA_HOME", std::nullopt);
    fs::remove_all(home.path() / ".local");
    ASSERT_TRUE(c.first_use()) << c.name;
    const fs::path share = home.path() / ".local" / "share";
    for (const fs::path& dir : {home.path() / ".local", share, share / "io.norva.sentrel"}) {
      EXPECT_EQ(mode_of(dir), 0700u) << c.name << ": " << dir;
    }
  }
}

TEST(PrivateDataFiles, TheDatabaseIsOwnerOnlyAndAnOpeningTightensOlderFiles) {
  UsualUmask umask;
  testing::TempHome home;
  const fs::path dir = home.data_dir();
  const fs::path database = dir / "sentrel.sqlite3";
  {
    auto store = AppStore::open();
    ASSERT_TRUE(store) << store.error();
    ASSERT_TRUE((*store)->log_egress(EgressRow{1, "https://x", 10, "m", false, ""}));
  }
  EXPECT_EQ(mode_of(database), 0600u);

  // As an earlier version left them: open to everyone who can read the home folder, with
  // SQLite's side files beside the database.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const auto loose = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                     fs::perms::others_read;
  const std::vector<fs::path> files = {database, dir / "sentrel.sqlite3-journal",
                                       dir / "sentrel.sqlite3-wal", dir / "sentrel.sqlite3-shm"};
  for (const fs::path& file : files) {
    if (!fs::exists(file)) testing::write_file(file, "");
    fs::permissions(file, loose);
  }

  auto store = AppStore::open();
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ(mode_of(dir), 0700u);
  for (const fs::path& file : files) EXPECT_EQ(mode_of(file), 0600u) << file;
  const auto rows = (*store)->recent_egress(10);
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(rows->size(), 1u);  // the same database, kept
}

}  // namespace
}  // namespace sentrel::store
