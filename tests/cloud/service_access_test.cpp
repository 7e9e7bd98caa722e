#include "cloud/service_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sentrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(AllowedProxy, AcceptsTheServiceDomainAndItsSubdomains) {
  for (const char* url :
       {"https://norva.example", "https://api.norva.example", "https://a.b.norva.example",
        "https://norva.example:8443", "https://API.Norva.EXAMPLE", "https://norva.example/v1/",
        "https://norva.example?x=1", "https://norva.example#top",
        " \thttps://api.norva.example/ \n",
        // Nothing but the dot before the domain still ends in "." + domain; the name
        // cannot resolve, so the rule need not single it out.
        "https://.norva.example/"}) {
    EXPECT_TRUE(auth::is_allowed_proxy(url)) << url;
  }
}

TEST(AllowedProxy, RefusesEverythingElse) {
  for (const char* url :
       {"", "http://norva.example", "HTTPS://norva.example", "https:/norva.example", "https://",
        "https:///api", "https://:443", "https://xnorva.example", "https://norva.example.",
        "https://norva.example.evil.test", "https://user@norva.example",
        "https://user:pw@api.norva.example", "https://evil.test/?next=.norva.example",
        "https://evil.test#.norva.example", "https://evil.test:443.norva.example",
        "https://norva.exampl", "https://\xff.norva.example"}) {
    EXPECT_FALSE(auth::is_allowed_proxy(url)) << url;
  }
}

TEST(ServiceUrl, DropsEveryTrailingSlashAndNothingElse) {
  EXPECT_EQ(analyze::service_url("https://api.norva.example///", "/api/x"),
            "https://api.norva.example/api/x");
  EXPECT_EQ(analyze::service_url("https://api.norva.example", "/api/x"),
            "https://api.norva.example/api/x");
  EXPECT_EQ(analyze::service_url("https://norva.example/v1/", "/api/x?stream=1"),
            "https://norva.example/v1/api/x?stream=1");
  EXPECT_EQ(analyze::service_url(" https://norva.example/ ", "/a"), " https://norva.example/ /a");
}

TEST(ResetAt, ReadsResetTimesAsSecondsMillisecondsDigitsOrDates) {
  const struct {
    const char* body;
    std::optional<std::uint64_t> reset;
  } cases[] = {
      {R"({"resetAt":1700000000})", 1'700'000'000'000},
      {R"({"resetAt":1700000000000})", 1'700'000'000'000},
      {R"({"resetAt":999999999999})", 999'999'999'999'000},
      {R"({"resetAt":0})", 0},
      {R"({"reset_at":"+1700000000"})", 1'700'000'000'000},
      {R"({"reset_at":"1700000000000"})", 1'700'000'000'000},
      {R"({"resetAt":"1970-01-01T00:00:01Z"})", 1000},
      {R"({"resetAt":"2023-11-14T23:13:20.250+01:00"})", 1'700'000'000'250},
      {R"({"resetAt":"1969-07-20T20:17:40Z"})", 0},
      {R"({"resetAt":1,"reset_at":2})", 1000},
      {R"({"resetAt":null,"reset_at":1})", std::nullopt},
      {R"({"resetAt":1.5e9})", std::nullopt},
      {R"({"resetAt":"99999999999999999999"})", std::nullopt},
      {R"({"resetAt":"soon"})", std::nullopt},
      {R"({"resetAt":[1]})", std::nullopt},
      {R"({"retryAfter":1.5})", std::nullopt},
      {R"({"retryAfter":"30"})", std::nullopt},
      {R"({"retryAfter":-1})", std::nullopt},
      {R"({"other":1})", std::nullopt},
      {R"([{"resetAt":1}])", std::nullopt},
      {"", std::nullopt},
      {"rate limited", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(auth::parse_reset_at(c.body), c.reset) << c.body;
}

TEST(ResetAt, RetryAfterCountsFromNowAndSaturates) {
  const struct {
    const char* body;
    std::uint64_t wait_ms;
  } cases[] = {
      {R"({"resetAt":-5,"retryAfter":30})", 30'000},
      {R"({"resetAt":"later","retryAfter":5})", 5'000},
      {R"({"retry_after":10})", 10'000},
      {R"({"retryAfter":0,"retry_after":99})", 0},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = auth::unix_ms();
    const auto reset = auth::parse_reset_at(c.body);
    const std::uint64_t after = auth::unix_ms();
    ASSERT_TRUE(reset) << c.body;
    EXPECT_GE(*reset, before + c.wait_ms) << c.body;
    EXPECT_LE(*reset, after + c.wait_ms) << c.body;
  }
  EXPECT_EQ(auth::parse_reset_at(R"({"retryAfter":18446744073709551615})"), UINT64_MAX);
  EXPECT_EQ(auth::parse_reset_at(R"({"retryAfter":18446744073709551})"), UINT64_MAX);
}

TEST(ParseJson, ErrorsNameThePlaceButNeverRepeatTheInput) {
  EXPECT_EQ(analyze::parse_json(R"({"token":"x"})").value()["token"], "x");
  for (const char* text :
       {R"({"token":"secret-value)", "secret-value", R"({"token":secret-value})", ""}) {
    const auto parsed = analyze::parse_json(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_THAT(parsed.error(), HasSubstr("parse error")) << text;
    EXPECT_THAT(parsed.error(), Not(HasSubstr("secret"))) << parsed.error();
  }
}

}  // namespace
}  // namespace sentrel
