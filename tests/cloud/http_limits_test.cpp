// Bounds on every wait of the HTTP client: a silent peer, an endless trickle, a half-open
// connection and an endless line must not hold a caller for ever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "cloud/http_client.h"
#include "fakes/fake_service.h"
#include "util/build_config.h"

namespace sentrel::http {
namespace {

using testing::FakeService;
using ::testing::HasSubstr;
using testing::Reply;
using testing::ScopedEnv;
using Clock = std::chrono::steady_clock;

const std::string kBase = build::kDefaultBaseUrl;

Request get(const std::string& path, bool stream = false) {
  Request request;
  request.url = kBase + path;
  request.stream = stream;
  return request;
}

// Every line of the body until its end; an error ends the list with "<error>".
std::vector<std::string> all_lines(Response& answer) {
  std::vector<std::string> lines;
  for (;;) {
    auto line = answer.read_line();
    if (!line) {
      lines.push_back("<error>");
      return lines;
    }
    if (!*line) return lines;
    lines.push_back(**line);
  }
}

TEST(HttpLimits, ASilentPeerIsAbandonedAfterTheStallTime) {
  // The fake stays silent far longer than the stall time: only the client's limit can
  // end these waits before it does.
  ScopedEnv stall("SENTREL_TEST_STALL_SECONDS", "2");
  FakeService service;
  Reply silent = Reply::json(200, "{}");
  silent.delay = std::chrono::seconds(30);
  service.on("POST", "/api/silent", silent);
  Reply held = Reply::stream({"first\n", "second\n"});
  held.hold_after = 1;
  service.on("GET", "/api/held", held);

  Request post = get("/api/silent");
  post.method = "POST";
  post.body = "{}";
  const auto started = Clock::now();
  const auto answer = send(post);
  ASSERT_FALSE(answer) << "status " << answer->status();
  EXPECT_THAT(answer.error(), HasSubstr("too slow"));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(25));

  // A stream that goes silent after its first line ends like a broken connection.
  auto stream = send(get("/api/held", /*stream=*/true));
  ASSERT_TRUE(stream) << stream.error();
  EXPECT_EQ(stream->read_line().value(), "first");
  EXPECT_FALSE(stream->read_line());
}

TEST(HttpLimits, OnlyStreamsMayOutlastTheOverallLimit) {
  // About 4 s of lines, half a second apart: longer than both the stall time and the
  // overall limit of a request that is not a stream.
  ScopedEnv stall("SENTREL_TEST_STALL_SECONDS", "2");
  ScopedEnv overall("SENTREL_TEST_REQUEST_TIMEOUT_MS", "1500");
  FakeService service;
  const std::vector<std::string> chunks(8, "data: a steady trickle of an answer\n");
  service.on("GET", "/api/trickle", Reply::stream(chunks, std::chrono::milliseconds(500)));

  auto plain = send(get("/api/trickle"));
  ASSERT_TRUE(plain) << plain.error();
  const auto body = plain->read_body();
  ASSERT_FALSE(body) << body->size() << " bytes read";
  EXPECT_THAT(body.error(), HasSubstr("timed out"));

  auto stream = send(get("/api/trickle", /*stream=*/true));
  ASSERT_TRUE(stream) << stream.error();
  EXPECT_EQ(all_lines(*stream), std::vector<std::string>(8, "data: a steady trickle of an answer"));
}

// The timer column of /proc/net/tcp for established connections to `port`: 2 means the
// keep-alive timer is armed.
std::vector<int> connection_timers_to(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  std::vector<int> timers;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer;
    fields >> slot >> local >> remote >> state >> queues >> timer;
    const auto colon = remote.find(':');
    if (state != "01" || colon == std::string::npos) continue;
    if (std::stoi(remote.substr(colon + 1), nullptr, 16) != port) continue;
    timers.push_back(std::stoi(timer.substr(0, timer.find(':')), nullptr, 16));
  }
  return timers;
}

TEST(HttpLimits, AWaitingConnectionKeepsTcpKeepAliveOn) {
  FakeService service;
  Reply held = Reply::stream({"first\n", "second\n"});
  held.hold_after = 1;
  service.on("GET", "/api/held", held);
  auto answer = send(get("/api/held", /*stream=*/true));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer->read_line().value(), "first");
  // The connection now idles while the fake holds the rest back.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  std::vector<int> timers;
  while (Clock::now() < deadline) {
    timers = connection_timers_to(service.port());
    if (timers == std::vector<int>{2}) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(timers, std::vector<int>{2});
  service.release();
  EXPECT_EQ(answer->read_line().value(), "second");
}

TEST(HttpLimits, ALineLongerThanOneMebibyteEndsTheBody) {
  FakeService service;
  const std::string longest(kMaxLineBytes, 'x');
  service.on(
      "GET", "/api/lines",
      Reply::stream({"short\n", longest + "\n", std::string(3 * kMaxLineBytes, 'y'), "\nafter\n"}));
  auto answer = send(get("/api/lines", /*stream=*/true));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->read_line().value(), "short");
  EXPECT_EQ(answer->read_line().value(), longest);
  const auto too_long = answer->read_line();
  ASSERT_FALSE(too_long) << too_long.value()->size() << " bytes in one line";
  EXPECT_THAT(too_long.error(), HasSubstr("1048576"));
  // Nothing after it is handed on.
  EXPECT_EQ(answer->read_line().value(), std::nullopt);
}

}  // namespace
}  // namespace sentrel::http
