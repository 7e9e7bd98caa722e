#pragma once

#include <openssl/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/temp_home.h"
#include "fakes/test_certificates.h"

namespace sentrel::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request exactly as the fake service received it.
struct ReceivedRequest {
  std::string method;
  std::string target;  // path with query, as sent
  HeaderList headers;  // in the order sent, names as sent
  std::string body;    // raw bytes

  // First value of a header, the name compared without regard to case.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> header_names() const;
  // Names in order without Host, User-Agent and Content-Length, which every request
  // carries: what the caller asked to send, and nothing else should be there.
  [[nodiscard]] std::vector<std::string> caller_header_names() const;
  // The Host header without its port.
  [[nodiscard]] std::string host() const;
  // The target up to "?".
  [[nodiscard]] std::string path() const;
};

// What the fake answers, after `delay`. A plain reply has a Content-Length body; a
// streamed reply sends each chunk as it comes (chunked encoding), `pause` apart, and may
// wait for FakeService::release() after `hold_after` chunks or drop the connection at
// the end instead of finishing the body (`cut`).
struct Reply {
  int status = 200;
  std::chrono::milliseconds delay{0};
  HeaderList headers;
  std::string body;
  std::vector<std::string> chunks;
  bool streamed = false;
  std::chrono::milliseconds pause{0};
  std::optional<std::size_t> hold_after;
  bool cut = false;

  static Reply json(int status, std::string body);
  static Reply text(int status, std::string body);
  static Reply redirect(int status, std::string location);
  static Reply stream(std::vector<std::string> chunks, std::chrono::milliseconds pause = {});
  Reply& with_header(std::string name, std::string value);
};

using Handler = std::function<Reply(const ReceivedRequest&)>;

// A loopback HTTPS server standing in for the analysis and account service, the site
// and OpenRouter. While it lives, the test-hooked HTTP client reaches it for every host
// of test_certificates().names (SENTREL_TEST_RESOLVE) and trusts its certificate
// (SENTREL_TEST_CA_FILE); subdomains of the service domain beyond those can be added
// with reach(). Requests are answered by method and path ("/api/x", or with its query,
// "/api/x?stream=1", which wins): one-shot replies queued with once() first, then the
// standing reply of on(); anything else gets 404. Every request is recorded.
class FakeService {
 public:
  FakeService();
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  void on(const std::string& method, const std::string& path, Reply reply);
  void on(const std::string& method, const std::string& path, Handler handler);
  void once(const std::string& method, const std::string& path, Reply reply);

  // Lets every stream that waits at its hold point go on (now and later).
  void release();
  // Routes one more host name (it must be covered by the certificate) to the fake.
  void reach(const std::string& host);

  [[nodiscard]] std::vector<ReceivedRequest> requests() const;
  [[nodiscard]] std::size_t request_count() const;
  // Waits until `count` requests have arrived; false on time-out.
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  [[nodiscard]] int port() const { return port_; }

 private:
  void accept_loop();
  void serve(int fd);
  Reply answer(const ReceivedRequest& request);
  void update_environment();

  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Handler> standing_;
  std::map<std::string, std::deque<Reply>> queued_;
  std::vector<ReceivedRequest> received_;
  std::vector<std::thread> connections_;
  std::vector<std::string> hosts_;
  bool released_ = false;
  bool stopping_ = false;

  std::unique_ptr<ScopedEnv> resolve_env_;
  std::unique_ptr<ScopedEnv> ca_env_;
};

// A loopback port with nothing listening on it: route a host there (SENTREL_TEST_RESOLVE)
// to make it unreachable.
int closed_loopback_port();

}  // namespace sentrel::testing
