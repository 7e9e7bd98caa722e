#include "shell/sign_in_link.h"

#include <gtest/gtest.h>

namespace sentrel::lib {
namespace {

struct Case {
  const char* link;
  const char* token;
  const char* email;
  const char* name;
};

TEST(SignInLink, ReadsTokenEmailAndName) {
  const Case cases[] = {
      {"norva-sentrel://auth?token=abc&email=a%40b.example&name=Ann", "abc", "a@b.example", "Ann"},
      // "%2B" is a plus sign in the value, a plain "+" a blank
      {"norva-sentrel://auth?token=a%2Bb%2bc&name=Ann+Lee", "a+b+c", "", "Ann Lee"},
      // a "%" without two hexadecimal digits after it stays
      {"norva-sentrel://auth?token=ab%4&name=x%", "ab%4", "", "x%"},
      {"norva-sentrel://auth?token=ab%zz", "ab%zz", "", ""},
      // everything after a second "?" is ignored, a token there included
      {"norva-sentrel://auth?name=Ann?token=late", "", "", "Ann"},
      // keys compare exactly and undecoded
      {"norva-sentrel://auth?Token=abc&t%6Fken=def", "", "", ""},
      // a later piece replaces an earlier one; pieces without "=" have an empty value
      {"norva-sentrel://auth?token=first&token=second&name", "second", "", ""},
      {"norva-sentrel://auth?token", "", "", ""},
      // every repetition of the prefix is removed
      {"norva-sentrel://norva-sentrel://?token=t", "t", "", ""},
      {"norva-sentrel://", "", "", ""},
      // bytes that are no UTF-8 read as U+FFFD
      {"norva-sentrel://auth?token=t&name=%FF%C3%A9", "t", "", "\xEF\xBF\xBD\xC3\xA9"},
      {"norva-sentrel://auth?token=%E2%9C%93", "\xE2\x9C\x93", "", ""},
  };
  for (const auto& c : cases) {
    const auto link = parse_sign_in_link(c.link);
    ASSERT_TRUE(link) << c.link;
    EXPECT_EQ(link->token, c.token) << c.link;
    EXPECT_EQ(link->email, c.email) << c.link;
    EXPECT_EQ(link->name, c.name) << c.link;
  }
}

TEST(SignInLink, IgnoresOtherLinks) {
  for (const char* link : {"", "norva-sentrel:/", "norva-sentrel:", "NORVA-SENTREL://auth?token=a",
                           "https://norva.example/?token=a", " norva-sentrel://auth?token=a"}) {
    EXPECT_FALSE(parse_sign_in_link(link)) << link;
  }
}

}  // namespace
}  // namespace sentrel::lib
