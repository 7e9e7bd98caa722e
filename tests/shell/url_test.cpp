#include "shell/url.h"

#include <gtest/gtest.h>

namespace sentrel::lib {
namespace {

struct Case {
  const char* input;
  const char* serialized;
};

TEST(Url, SerializesLikeTheUrlStandard) {
  const Case cases[] = {
      // sign-in links: scheme lower-cased, host case kept (not special), query bytes
      // outside the query set percent-encoded, existing escapes and "+" untouched
      {"norva-sentrel://cb?token=a%2Bb&name=J+D \xC3\xA9 x<y",
       "norva-sentrel://cb?token=a%2Bb&name=J+D%20%C3%A9%20x%3Cy"},
      {"NORVA-Sentrel://Host/a/../b?q=1?t=2#f g", "norva-sentrel://Host/b?q=1?t=2#f%20g"},
      {"norva-sentrel:///?token=x", "norva-sentrel:///?token=x"},
      {"norva-sentrel://", "norva-sentrel://"},
      {"x://h/?'\"", "x://h/?'%22"},
      {"x://h/\xFF", "x://h/%EF%BF%BD"},
      {"foo:/a/../..//b", "foo:/.//b"},
      {"foo:bar\x01 baz", "foo:bar%01 baz"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      // special schemes
      {"HTTP://EXAMPLE.com:80/a/./b/../c", "http://example.com/a/c"},
      {"https://example.com", "https://example.com/"},
      {"https:example.com\\a\\b", "https://example.com/a/b"},
      {"  http://a.example/\t\n  ", "http://a.example/"},
      {"http://example.com/?'", "http://example.com/?%27"},
      {"http://example.com/a b?c d#e f", "http://example.com/a%20b?c%20d#e%20f"},
      {"http://us er:pa:ss@host/", "http://us%20er:pa%3Ass@host/"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
      {"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://999999999/", "http://59.154.201.255/"},
      {"http://m\xC3\xBCnchen.example/", "http://xn--mnchen-3ya.example/"},
      {"http://%41.example/", "http://a.example/"},
      {"file:///tmp/a b", "file:///tmp/a%20b"},
      {"file://localhost/etc", "file:///etc"},
  };
  for (const auto& c : cases) {
    const auto result = normalize_url(c.input);
    ASSERT_TRUE(result) << c.input << ": " << result.error();
    EXPECT_EQ(*result, c.serialized) << c.input;
  }
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
  const char* invalid[] = {
      "",
      "no-scheme",
      "1http://x.example/",
      "/relative/path",
      "http://",
      "http://:80/",
      "http://host:99999/",
      "http://host:8x/",
      "http://a b/",
      "http://1.2.3.4.5/",
      "http://[::1/",
      "http://[1::2::3]/",
      "norva-sentrel://a:b@/",
      "norva-sentrel://a<b/",
  };
  for (const char* input : invalid) {
    EXPECT_FALSE(normalize_url(input)) << input;
  }
}

}  // namespace
}  // namespace sentrel::lib
