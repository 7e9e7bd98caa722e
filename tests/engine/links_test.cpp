#include "engine/links.h"

#include <gtest/gtest.h>

namespace sentrel::engine {
namespace {

using Links = std::vector<std::string>;

TEST(Links, FindsEveryLinkUpToTheFirstStopCharacter) {
  const struct {
    std::string text;
    Links links;
  } cases[] = {
      {"see https://a.example/x?y=1 and http://b.example",
       {"https://a.example/x?y=1", "http://b.example"}},
      {"<a href=\"https://x.example/p\">go</a>", {"https://x.example/p"}},
      {"'https://x.example'", {"https://x.example"}},
      {"(https://x.example/a)b", {"https://x.example/a)b"}},
      {"http://a.example http://a.example", {"http://a.example", "http://a.example"}},
      {"https://a.example,https://b.example", {"https://a.example,https://b.example"}},
      {"xhttps://a.example", {"https://a.example"}},
      {"httphttps://a.example", {"https://a.example"}},
      // Colons elsewhere, and schemes inside a link's body, start no link of their own.
      {"at 10:30: see http://a.example:8080/x?t=1:2 or mailto:b@c",
       {"http://a.example:8080/x?t=1:2"}},
      {"http://http://a.example https://", {"http://http://a.example"}},
      {"ttps://a.example ps://b.example https:/", {}},
      {"line\nhttps://a.example\tnext", {"https://a.example"}},
      // Unicode white space ends a link: no-break space, ideographic space, line separator.
      {"https://a.example\xc2\xa0tail", {"https://a.example"}},
      {"https://a.example\xe3\x80\x80tail", {"https://a.example"}},
      {"https://a.example\xe2\x80\xa8tail", {"https://a.example"}},
      // Other characters, non-ASCII included, belong to the link.
      {"http://\xc3\xa9t\xc3\xa9.example/\xe2\x80\x94",
       {"http://\xc3\xa9t\xc3\xa9.example/\xe2\x80\x94"}},
      // The scheme is lower case only, and at least one character must follow it.
      {"HTTPS://A.EXAMPLE Https://a.example", {}},
      {"https:// a.example http://", {}},
      {"https:/a.example ftp://a.example", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_links(c.text), c.links) << c.text;
}

TEST(Links, EndsAtTheStopCharacterWhereverItStands) {
  // A long body (read several bytes at a time) cut at every place by each kind of stop.
  const std::string body = "example.com/a-long/path?with=query&and#fragment";
  for (const std::string stop :
       {" ", "\t", "\n", "\"", "'", "<", ">", "\xc2\xa0", "\xe3\x80\x80"}) {
    for (std::size_t at = 1; at <= body.size(); ++at) {
      const std::string link = "https://" + body.substr(0, at);
      EXPECT_EQ(extract_links(link + stop + body.substr(at)), Links{link})
          << at << " " << static_cast<int>(static_cast<unsigned char>(stop[0]));
    }
  }
}

TEST(Links, InvalidBytesReadAsReplacementCharacters) {
  EXPECT_EQ(extract_links("https://a\xff"
                          "b c"),
            (Links{"https://a\xef\xbf\xbd"
                   "b"}));
  // Outside a link an invalid byte changes nothing, also right before or after one.
  EXPECT_EQ(extract_links("\xe2https://a.example\xc3 x\xff http://b\xf0\x9f"),
            (Links{"https://a.example\xef\xbf\xbd", "http://b\xef\xbf\xbd"}));
  EXPECT_EQ(extract_links("\xfe\xfehttps://a.example \xc0"), (Links{"https://a.example"}));
}

}  // namespace
}  // namespace sentrel::engine
