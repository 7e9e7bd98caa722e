#include "cloud/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "fakes/fake_service.h"
#include "util/build_config.h"

namespace sentrel::http {
namespace {

using ::testing::ElementsAre;
using testing::FakeService;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Reply;

const std::string kBase = build::kDefaultBaseUrl;

Request post(const std::string& path, std::string body, std::vector<Header> headers) {
  Request request;
  request.method = "POST";
  request.url = kBase + path;
  request.headers = std::move(headers);
  request.body = std::move(body);
  return request;
}

// A plain GET of a path of the service.
Result<Response> get(const std::string& path) {
  Request request;
  request.url = kBase + path;
  return send(request);
}

// Names of the request's headers that the caller set, in the order they arrived.
TEST(HttpClient, SendsMethodTargetHeadersInOrderAndBodyBytes) {
  FakeService service;
  service.on("POST", "/api/echo", Reply::json(200, R"({"ok":true})").with_header("X-Model", "m1"));
  const std::string body = "{\"b\":\"\xc3\xa9\",\"a\":1}";
  auto answer = send(post("/api/echo?stream=1", body,
                          {{"Content-Type", "application/json"},
                           {"Authorization", "Bearer tok"},
                           {"Accept", "text/event-stream"}}));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status(), 200);
  EXPECT_EQ(answer->header("x-model"), "m1");
  EXPECT_EQ(answer->header("X-MODEL"), "m1");
  EXPECT_EQ(answer->header("x-absent"), std::nullopt);
  EXPECT_EQ(answer->read_body(), R"({"ok":true})");

  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/echo?stream=1");
  EXPECT_EQ(received[0].host(), "api.norva.example");
  EXPECT_THAT(received[0].caller_header_names(),
              ElementsAre("Content-Type", "Authorization", "Accept"));
  EXPECT_EQ(received[0].header("Authorization"), "Bearer tok");
  EXPECT_EQ(received[0].header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(received[0].body, body);
}

TEST(HttpClient, GetCarriesOnlyTheGivenHeadersAndErrorAnswersAreAnswers) {
  FakeService service;
  service.on("GET", "/missing", Reply::text(500, "broken \xff tail"));
  auto answer = get("/missing");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status(), 500);
  // Invalid UTF-8 in a whole-body read becomes U+FFFD.
  EXPECT_EQ(answer->read_body(), "broken \xef\xbf\xbd tail");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].body, "");
  EXPECT_EQ(received[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(received[0].header("Content-Type"), std::nullopt);
}

TEST(HttpClient, UnreachableHostIsATransportFailureWithoutHeaderValues) {
  testing::ScopedEnv resolve(
      "SENTREL_TEST_RESOLVE",
      "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  const auto answer = send(post("/api/x", "{}", {{"Authorization", "Bearer secret-token-123"}}));
  ASSERT_FALSE(answer);
  EXPECT_THAT(answer.error(), HasSubstr("onnect"));
  EXPECT_THAT(answer.error(), Not(HasSubstr("secret-token-123")));
}

TEST(HttpClient, HeaderValuesCannotAddHeadersOfTheirOwn) {
  FakeService service;
  service.on("POST", "/api/x", Reply::text(200, "ok"));
  for (const std::string& value : {std::string("tok\r\nX-Injected: 1"),
                                   std::string("tok\nX-Injected: 1"), std::string("tok\0x", 5)}) {
    const auto answer = send(post("/api/x", "{}", {{"Authorization", "Bearer " + value}}));
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), HasSubstr("Authorization"));
    EXPECT_THAT(answer.error(), Not(HasSubstr("tok")));
  }
  EXPECT_EQ(service.request_count(), 0u);
}

TEST(HttpClient, UntrustedCertificateIsATransportFailure) {
  FakeService service;
  testing::ScopedEnv ca("SENTREL_TEST_CA_FILE", "/nonexistent/ca.pem");
  EXPECT_FALSE(get("/anything"));
  EXPECT_EQ(service.request_count(), 0u);
}

TEST(HttpClient, WholeBodyReadsAreCappedAtTenMebibytes) {
  const struct {
    std::size_t size;
    bool readable;
  } cases[] = {{kMaxBodyBytes, true}, {kMaxBodyBytes + 1, false}};
  for (const auto& c : cases) {
    FakeService service;
    service.on("GET", "/big", Reply::text(200, std::string(c.size, 'x')));
    auto answer = get("/big");
    ASSERT_TRUE(answer) << answer.error();
    const auto body = answer->read_body();
    EXPECT_EQ(body.has_value(), c.readable) << c.size;
    if (body) {
      EXPECT_EQ(body->size(), c.size);
    }
  }
}

TEST(HttpClient, RedirectsNeverCarryAuthorization) {
  const std::string other = std::string("https://") + testing::kOtherTestHost;
  const struct {
    std::string name;
    std::string location;
    std::string expected_host;
  } cases[] = {
      {"another host", other + "/landing", testing::kOtherTestHost},
      {"same host", "/landing", "api.norva.example"},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("GET", "/start", Reply::redirect(302, c.location));
    service.on("GET", "/landing", Reply::text(200, "landed"));
    Request request;
    request.url = kBase + "/start";
    request.headers = {{"Authorization", "Bearer tok"}, {"X-Title", "NORVA Sentrel Desktop"}};
    request.may_redirect_to = [](const std::string&) { return true; };
    auto answer = send(request);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    EXPECT_EQ(answer->status(), 200) << c.name;
    EXPECT_EQ(answer->read_body(), "landed") << c.name;
    const auto received = service.requests();
    ASSERT_EQ(received.size(), 2u) << c.name;
    EXPECT_EQ(received[0].header("Authorization"), "Bearer tok") << c.name;
    EXPECT_EQ(received[1].host(), c.expected_host) << c.name;
    EXPECT_EQ(received[1].header("Authorization"), std::nullopt) << c.name;
    EXPECT_EQ(received[1].header("X-Title"), "NORVA Sentrel Desktop") << c.name;
  }
}

TEST(HttpClient, RedirectsGoOnlyWhereTheRequestAllows) {
  const std::string other = std::string("https://") + testing::kOtherTestHost + "/landing";
  const std::function<bool(const std::string&)> anywhere = [](const std::string&) { return true; };
  const struct {
    std::string name;
    std::string location;
    std::function<bool(const std::string&)> rule;
    bool followed;
  } cases[] = {
      {"same host", "/landing", nullptr, true},
      {"same host, default port written out", "https://API.norva.example:443/landing", nullptr,
       true},
      {"same host, another port", "https://api.norva.example:8443/landing", nullptr, false},
      {"another host", other, nullptr, false},
      {"another host the caller allows", other, anywhere, true},
      {"plain http", "http://api.norva.example/landing", anywhere, false},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", "/start", Reply::redirect(307, c.location));
    service.on("POST", "/landing", Reply::text(200, "landed"));
    Request request = post("/start", "{\"private\":1}", {{"Content-Type", "application/json"}});
    request.may_redirect_to = c.rule;
    const auto answer = send(request);
    EXPECT_EQ(answer.has_value(), c.followed) << c.name;
    EXPECT_EQ(service.request_count(), c.followed ? 2u : 1u) << c.name;
    if (!answer) {
      EXPECT_THAT(answer.error(), HasSubstr("refused")) << c.name;
    }
  }
}

TEST(HttpClient, RedirectMethodRules) {
  const struct {
    int status;
    std::string method;
    std::string body;
  } cases[] = {{303, "GET", ""}, {302, "GET", ""}, {307, "POST", "{}"}, {308, "POST", "{}"}};
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", "/start", Reply::redirect(c.status, "/next"));
    service.on(c.method, "/next", Reply::text(200, "ok"));
    auto answer = send(post("/start", "{}", {{"Content-Type", "application/json"}}));
    ASSERT_TRUE(answer) << c.status;
    EXPECT_EQ(answer->status(), 200) << c.status;
    const auto received = service.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].method, c.method) << c.status;
    EXPECT_EQ(received[1].body, c.body) << c.status;
  }
}

TEST(HttpClient, FollowsAtMostFiveRedirects) {
  for (const int hops : {5, 6}) {
    FakeService service;
    for (int i = 0; i < hops; ++i) {
      service.on("GET", "/hop" + std::to_string(i),
                 Reply::redirect(301, "/hop" + std::to_string(i + 1)));
    }
    service.on("GET", "/hop" + std::to_string(hops), Reply::text(200, "end"));
    const auto answer = get("/hop0");
    EXPECT_EQ(answer.has_value(), hops == 5) << hops;
    if (!answer) {
      EXPECT_THAT(answer.error(), HasSubstr("redirect"));
    }
  }
}

TEST(HttpClient, LineReaderSplitsAtLineFeedsAndKeepsALastUnterminatedLine) {
  FakeService service;
  const std::string long_line(20'000, 'y');
  service.on("GET", "/lines",
             Reply::stream({"one\r\ntw", "o\n\n", long_line + "\nthree\r", "\nlast"}));
  auto answer = get("/lines");
  ASSERT_TRUE(answer);
  std::vector<std::string> lines;
  for (;;) {
    auto line = answer->read_line();
    ASSERT_TRUE(line) << line.error();
    if (!*line) break;
    lines.push_back(**line);
  }
  EXPECT_THAT(lines, ElementsAre("one", "two", "", long_line, "three", "last"));
}

TEST(HttpClient, LineReaderHandsOnEachLineBeforeTheBodyEnds) {
  FakeService service;
  Reply reply = Reply::stream({"first\n", "second\n"});
  reply.hold_after = 1;
  service.on("GET", "/slow", reply);
  auto answer = get("/slow");
  ASSERT_TRUE(answer);
  // The server holds the second line back until released; a reader that waited for the
  // whole body would block here until the hold limit.
  auto first = std::async(std::launch::async, [&] { return answer->read_line(); });
  ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(first.get().value(), "first");
  service.release();
  EXPECT_EQ(answer->read_line().value(), "second");
  EXPECT_EQ(answer->read_line().value(), std::nullopt);
}

TEST(HttpClient, LineReaderEndsOnBrokenConnectionOrInvalidUtf8) {
  {
    FakeService service;
    Reply reply = Reply::stream({"a\nb\n", "partial"});
    reply.cut = true;
    service.on("GET", "/cut", reply);
    auto answer = get("/cut");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->read_line().value(), "a");
    EXPECT_EQ(answer->read_line().value(), "b");
    EXPECT_FALSE(answer->read_line());
  }
  {
    FakeService service;
    service.on("GET", "/bad", Reply::stream({"ok\n", "bad \xff\n", "after\n"}));
    auto answer = get("/bad");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->read_line().value(), "ok");
    EXPECT_FALSE(answer->read_line());
    EXPECT_EQ(answer->read_line().value(), std::nullopt);
  }
}

TEST(HttpClient, ProbeIsOnlineOnlyForAnswersBelow400) {
  FakeService service;
  service.on("HEAD", "/", Reply::text(200, "home"));
  service.on("HEAD", "/moved", Reply::redirect(301, "/"));
  service.on("HEAD", "/gone", Reply::text(404, ""));
  service.on("HEAD", "/down", Reply::text(503, ""));
  const std::string site = build::kSiteUrl;
  EXPECT_TRUE(probe_online(site, std::chrono::milliseconds(1500)));
  EXPECT_TRUE(probe_online(site + "/moved", std::chrono::milliseconds(1500)));
  EXPECT_FALSE(probe_online(site + "/gone", std::chrono::milliseconds(1500)));
  EXPECT_FALSE(probe_online(site + "/down", std::chrono::milliseconds(1500)));
  const auto received = service.requests();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].method, "HEAD");
  EXPECT_EQ(received[0].host(), "norva.example");
}

TEST(HttpClient, ProbeGivesUpAtItsTimeOut) {
  FakeService service;
  Reply slow = Reply::text(200, "");
  slow.delay = std::chrono::milliseconds(3000);
  service.on("HEAD", "/", slow);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(probe_online(build::kSiteUrl, std::chrono::milliseconds(300)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  testing::ScopedEnv resolve(
      "SENTREL_TEST_RESOLVE",
      "norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  EXPECT_FALSE(probe_online(build::kSiteUrl, std::chrono::milliseconds(1500)));
}

}  // namespace
}  // namespace sentrel::http
