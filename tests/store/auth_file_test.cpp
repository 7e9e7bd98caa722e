#include "store/auth_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/temp_home.h"

namespace sentrel::store {
namespace {

TEST(StoredAuthReader, AcceptsTheObjectAndArrayFormsOnly) {
  const struct {
    const char* text;
    bool readable;
  } cases[] = {
      {R"({"token":"t","email":"e@x","name":"N"})", true},
      {" \n{\"name\":\"N\",\"token\":\"t\",\"email\":\"e@x\",\"extra\":[1],\"extra\":2}\t", true},
      {R"(["t","e@x","N"])", true},
      {R"({"token":"t","email":"e@x"})", false},
      {R"({"token":"t","email":"e@x","name":null})", false},
      {R"({"token":"t","email":"e@x","name":"N","token":"u"})", false},
      {R"(["t","e@x"])", false},
      {R"(["t","e@x","N","x"])", false},
      {R"(["t","e@x",3])", false},
      {R"("t")", false},
      {"token=t", false},
      {R"({"token":"t","email":"e@x","name":"N"} {})", false},
      {"", false},
      {"\xef\xbb\xbf{\"token\":\"t\",\"email\":\"e@x\",\"name\":\"N\"}", false},
  };
  for (const auto& c : cases) {
    const auto read = read_stored_auth(c.text);
    EXPECT_EQ(read.has_value(), c.readable) << c.text;
    if (read) {
      EXPECT_EQ(read->token, "t");
      EXPECT_EQ(read->email, "e@x");
      EXPECT_EQ(read->name, "N");
    }
  }
  const auto empty = read_stored_auth(R"({"token":"","email":"","name":""})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->token, "");
}

TEST(AuthFile, LoadsFromTheDataDirectoryAndIsRemovedWithItsTemporaryFile) {
  testing::TempHome home;
  EXPECT_EQ(load_auth_file(), std::nullopt);
  delete_auth_file();  // nothing there: nothing reported

  const auto dir = home.data_dir();
  testing::write_file(dir / "auth.json", R"({"token":"tok","email":"a@b.c","name":"Ana"})");
  testing::write_file(dir / "auth.tmp", "partial");
  const auto loaded = load_auth_file();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->token, "tok");
  EXPECT_EQ(loaded->name, "Ana");

  delete_auth_file();
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(AuthFile, UnreadableOrMalformedFilesReadAsNoneAndStay) {
  testing::TempHome home;
  const auto file = home.data_dir() / "auth.json";
  testing::write_file(file, "{\"token\":\"t\xff\",\"email\":\"e\",\"name\":\"n\"}");
  EXPECT_EQ(load_auth_file(), std::nullopt);
  testing::write_file(file, "not json");
  EXPECT_EQ(load_auth_file(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace sentrel::store
