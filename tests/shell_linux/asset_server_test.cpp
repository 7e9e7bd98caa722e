#include "platform/linux/asset_server.h"

#include <gtest/gtest.h>

#include "fakes/temp_home.h"
#include "platform/linux/embedded_assets.h"

namespace sentrel::desktop {
namespace {

TEST(AssetServer, TheTableHoldsEveryPageFileCompressed) {
  const auto assets = embedded_assets();
  ASSERT_EQ(assets.size(), 3U);
  for (const char* name : {"/index.html", "/bridge-test.js", "/overlay.html"}) {
    SCOPED_TRACE(name);
    const EmbeddedAsset* asset = find_asset(assets, name);
    ASSERT_NE(asset, nullptr);
    const auto bytes = decompress(*asset);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, sentrel::testing::read_file(std::filesystem::path(SHELL_LINUX_PAGES) /
                                                  std::string(name).substr(1)));
  }
  EXPECT_EQ(find_asset(assets, "/bridge-test.js")->mime_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(find_asset(assets, "/index.html")->mime_type, "text/html; charset=utf-8");
  EXPECT_EQ(find_asset(assets, "/"), find_asset(assets, "/index.html"));
  EXPECT_EQ(find_asset(assets, "/missing.js"), nullptr);
  EXPECT_EQ(find_asset(assets, "/../index.html"), nullptr);
}

TEST(AssetServer, ACorruptStreamIsAnError) {
  const unsigned char garbage[] = {1, 2, 3, 4, 5};
  const EmbeddedAsset asset{"/x.js", "text/javascript", garbage, sizeof(garbage), 10};
  EXPECT_EQ(decompress(asset).error(), "corrupt embedded asset /x.js");
}

TEST(AssetServer, PolicyCarriesTheInlineScriptHashesInScriptSrc) {
  const std::vector<std::string> directives = {"default-src 'self'", "script-src 'self'",
                                               "font-src 'self'"};
  const std::string_view hashes[] = {"'sha256-AAA='", "'sha256-BBB='"};
  EXPECT_EQ(content_security_policy(directives, hashes),
            "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; font-src 'self'");
  EXPECT_EQ(content_security_policy(directives, {}),
            "default-src 'self'; script-src 'self'; font-src 'self'");
  // The overlay's hash is the Base64 SHA-256 of the exact text of its inline script.
  ASSERT_EQ(inline_script_hashes().size(), 1U);
  EXPECT_EQ(inline_script_hashes()[0].substr(0, 8), "'sha256-");
}

}  // namespace
}  // namespace sentrel::desktop
