#include "cloud/service_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fake_service.h"
#include "util/build_config.h"

namespace sentrel {
namespace {

using ::testing::ElementsAre;
using testing::FakeService;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::Reply;
using ::testing::StartsWith;

const std::string kBase = build::kDefaultBaseUrl;
constexpr const char* kToken = "tok-abc.123";

TEST(RefreshToken, PostsAnEmptyObjectWithTheTokenAndAnswersTheNewOne) {
  FakeService service;
  service.on("POST", "/api/extension/refresh",
             Reply::json(200, R"({"token":"fresh","email":"x"})"));
  EXPECT_EQ(analyze::refresh_token(kBase + "//", kToken), "fresh");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/extension/refresh");
  EXPECT_EQ(received[0].host(), "api.norva.example");
  EXPECT_THAT(received[0].caller_header_names(), ElementsAre("Authorization", "Content-Type"));
  EXPECT_EQ(received[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(received[0].header("Content-Type"), "application/json");
  EXPECT_EQ(received[0].body, "{}");
}

TEST(RefreshToken, ClassifiesEveryAnswer) {
  const struct {
    Reply reply;
    Result<std::string> expected;
  } cases[] = {
      {Reply::json(200, R"({"token":""})"), std::string()},
      {Reply::json(200, R"({"token":5})"), fail("refresh returned no token")},
      {Reply::json(200, R"([{"token":"t"}])"), fail("refresh returned no token")},
      {Reply::json(500, R"({"token":"t"})"), fail("refresh failed: 500")},
      {Reply::json(401, ""), fail("refresh failed: 401")},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", "/api/extension/refresh", c.reply);
    EXPECT_EQ(analyze::refresh_token(kBase, kToken), c.expected) << c.reply.body;
  }
}

TEST(RefreshToken, FailureTextsNeverCarryATokenAndRefusedBasesSendNothing) {
  FakeService service;
  service.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":"fresh-secret)"));
  const auto broken = analyze::refresh_token(kBase, kToken);
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error(), StartsWith("json: "));
  EXPECT_THAT(broken.error(), Not(HasSubstr("fresh-secret")));

  for (const char* base : {"https://evil.test", "http://api.norva.example"}) {
    EXPECT_EQ(analyze::refresh_token(base, kToken), fail("proxy_url not allowed")) << base;
  }
  EXPECT_EQ(service.request_count(), 1u);

  testing::ScopedEnv unreachable(
      "SENTREL_TEST_RESOLVE",
      "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  const auto offline = analyze::refresh_token(kBase, kToken);
  ASSERT_FALSE(offline);
  EXPECT_THAT(offline.error(), StartsWith("refresh request failed: "));
  EXPECT_THAT(offline.error(), Not(HasSubstr(kToken)));
}

TEST(ExposureCatalog, SendsTheTokenOnlyWhenThereIsOne) {
  FakeService service;
  service.on("GET", "/api/sentrel/exposure-catalog", Reply::json(200, R"({"packages":[]})"));
  EXPECT_EQ(analyze::fetch_exposure_catalog(kBase, kToken), R"({"packages":[]})");
  EXPECT_EQ(analyze::fetch_exposure_catalog(kBase, ""), R"({"packages":[]})");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/api/sentrel/exposure-catalog");
  EXPECT_EQ(received[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(received[0].body, "");
  // Nothing but the token: no Accept or other header of the client's own.
  EXPECT_THAT(received[0].caller_header_names(), ElementsAre("Authorization"));
  EXPECT_THAT(received[1].caller_header_names(), IsEmpty());
}

TEST(ExposureCatalog, Failures) {
  FakeService service;
  service.on("GET", "/api/sentrel/exposure-catalog", Reply::text(404, "nope"));
  EXPECT_EQ(analyze::fetch_exposure_catalog(kBase, kToken), fail("catalog fetch failed: 404"));
  EXPECT_EQ(analyze::fetch_exposure_catalog("https://norva.example.", kToken),
            fail("proxy_url not allowed"));
  service.on("GET", "/api/sentrel/exposure-catalog",
             Reply::text(200, std::string(10'485'761, '{')));
  const auto huge = analyze::fetch_exposure_catalog(kBase, kToken);
  ASSERT_FALSE(huge);
  EXPECT_THAT(huge.error(), StartsWith("read body: "));
  EXPECT_EQ(service.request_count(), 2u);
}

TEST(FalsePositiveReport, PostsTheAlertIdOrNothingAtAll) {
  FakeService service;
  service.on("POST", "/api/extension/false-positive", Reply::json(500, "ignored"));
  commands::report_false_positive_job(kBase + "/", kToken, "a1\"b");
  commands::report_false_positive_job(kBase, "", "a2");
  commands::report_false_positive_job("https://evil.test", kToken, "a3");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/extension/false-positive");
  EXPECT_THAT(received[0].caller_header_names(), ElementsAre("Authorization", "Content-Type"));
  EXPECT_EQ(received[0].body, R"({"id":"a1\"b"})");
}

}  // namespace
}  // namespace sentrel
