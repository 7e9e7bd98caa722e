#include "fakes/fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace sentrel::testing {

namespace {

constexpr auto kHoldLimit = std::chrono::seconds(20);

// A plain reply: the status, the body and its Content-Type.
Reply with_body(int status, std::string body, const char* content_type) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers.emplace_back("Content-Type", content_type);
  return reply;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

bool write_all(SSL* ssl, std::string_view bytes) {
  while (!bytes.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16));
    const int written = SSL_write(ssl, bytes.data(), chunk);
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads the request head and body; none when the client went away or sent garbage.
std::optional<ReceivedRequest> read_request(SSL* ssl) {
  std::string buffer;
  std::size_t head_end = std::string::npos;
  char chunk[16384];
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    const int got = SSL_read(ssl, chunk, sizeof chunk);
    if (got <= 0 || buffer.size() > (1 << 20)) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  ReceivedRequest request;
  std::string_view head(buffer.data(), head_end);
  const auto first_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, first_end);
  const auto space1 = request_line.find(' ');
  const auto space2 = request_line.rfind(' ');
  if (space1 == std::string_view::npos || space2 <= space1) return std::nullopt;
  request.method = std::string(request_line.substr(0, space1));
  request.target = std::string(request_line.substr(space1 + 1, space2 - space1 - 1));
  std::string_view rest =
      first_end == std::string_view::npos ? std::string_view() : head.substr(first_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(line.substr(0, colon)),
                                   std::string(trim(line.substr(colon + 1))));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  std::size_t length = 0;
  if (const auto value = request.header("Content-Length")) {
    length = std::strtoull(value->c_str(), nullptr, 10);
  }
  request.body = buffer.substr(head_end + 4);
  while (request.body.size() < length) {
    const int got = SSL_read(ssl, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    request.body.append(chunk, static_cast<std::size_t>(got));
  }
  request.body.resize(length);
  return request;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> ReceivedRequest::header_names() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

std::vector<std::string> ReceivedRequest::caller_header_names() const {
  std::vector<std::string> names;
  for (const auto& name : header_names()) {
    if (iequals(name, "Host") || iequals(name, "User-Agent") || iequals(name, "Content-Length")) {
      continue;
    }
    names.push_back(name);
  }
  return names;
}

std::string ReceivedRequest::host() const {
  const std::string value = header("Host").value_or("");
  return value.substr(0, value.find(':'));
}

std::string ReceivedRequest::path() const {
  return target.substr(0, target.find('?'));
}

Reply Reply::json(int status, std::string body) {
  return with_body(status, std::move(body), "application/json");
}

Reply Reply::text(int status, std::string body) {
  return with_body(status, std::move(body), "text/plain; charset=utf-8");
}

Reply Reply::redirect(int status, std::string location) {
  Reply reply;
  reply.status = status;
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

Reply Reply::stream(std::vector<std::string> chunks, std::chrono::milliseconds pause) {
  Reply reply;
  reply.streamed = true;
  reply.chunks = std::move(chunks);
  reply.pause = pause;
  reply.headers.emplace_back("Content-Type", "text/event-stream");
  return reply;
}

Reply& Reply::with_header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

FakeService::FakeService() {
  // A client that hangs up mid-answer must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto& certs = test_certificates();
  context_ = SSL_CTX_new(TLS_server_method());
  if (context_ == nullptr || SSL_CTX_use_certificate(context_, certs.server_cert) != 1 ||
      SSL_CTX_use_PrivateKey(context_, certs.server_key) != 1) {
    throw std::runtime_error("fake service: TLS context");
  }
  SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("fake service: listen");
  }
  port_ = ntohs(address.sin_port);

  for (const auto& name : certs.names) {
    if (name.rfind("*.", 0) != 0) hosts_.push_back(name);
  }
  ca_env_ = std::make_unique<ScopedEnv>("SENTREL_TEST_CA_FILE", certs.ca_file);
  update_environment();
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeService::~FakeService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    released_ = true;
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& connection : connections) connection.join();
  SSL_CTX_free(context_);
}

void FakeService::update_environment() {
  std::string value;
  for (const auto& host : hosts_) {
    if (!value.empty()) value += ",";
    value += host + ":443:127.0.0.1:" + std::to_string(port_);
  }
  resolve_env_.reset();
  resolve_env_ = std::make_unique<ScopedEnv>("SENTREL_TEST_RESOLVE", value);
}

void FakeService::reach(const std::string& host) {
  std::lock_guard lock(mutex_);
  hosts_.push_back(host);
  update_environment();
}

void FakeService::on(const std::string& method, const std::string& path, Reply reply) {
  on(method, path, [reply](const ReceivedRequest&) { return reply; });
}

void FakeService::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  standing_[method + " " + path] = std::move(handler);
}

void FakeService::once(const std::string& method, const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  queued_[method + " " + path].push_back(std::move(reply));
}

void FakeService::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

std::vector<ReceivedRequest> FakeService::requests() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t FakeService::request_count() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

bool FakeService::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

void FakeService::accept_loop() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

Reply FakeService::answer(const ReceivedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    for (const auto& key :
         {request.method + " " + request.target, request.method + " " + request.path()}) {
      if (auto queue = queued_.find(key); queue != queued_.end() && !queue->second.empty()) {
        Reply reply = std::move(queue->second.front());
        queue->second.pop_front();
        return reply;
      }
      if (auto standing = standing_.find(key); standing != standing_.end()) {
        handler = standing->second;
        break;
      }
    }
  }
  if (handler) return handler(request);
  return Reply::text(404, "no reply scripted for " + request.method + " " + request.target);
}

void FakeService::serve(int fd) {
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, fd);
  bool clean_end = true;
  if (SSL_accept(ssl) == 1) {
    if (auto request = read_request(ssl)) {
      {
        std::lock_guard lock(mutex_);
        received_.push_back(*request);
      }
      changed_.notify_all();
      const Reply reply = answer(*request);
      if (reply.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, reply.delay, [this] { return stopping_; });
      }
      std::string head =
          "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
      for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
      head += reply.streamed ? "Transfer-Encoding: chunked\r\n"
                             : "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      head += "Connection: close\r\n\r\n";
      bool open = write_all(ssl, head);
      if (!reply.streamed) {
        if (open && request->method != "HEAD") open = write_all(ssl, reply.body);
      } else {
        for (std::size_t i = 0; open && i < reply.chunks.size(); ++i) {
          const std::string& piece = reply.chunks[i];
          char size[32];
          std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
          open = write_all(ssl, size) && write_all(ssl, piece) && write_all(ssl, "\r\n");
          if (reply.pause.count() > 0) std::this_thread::sleep_for(reply.pause);
          if (reply.hold_after && *reply.hold_after == i + 1) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kHoldLimit, [this] { return released_; });
          }
        }
        if (reply.cut) {
          clean_end = false;
        } else if (open) {
          write_all(ssl, "0\r\n\r\n");
        }
      }
    }
  }
  // A cut connection ends without TLS close_notify, as a dropped link would.
  if (clean_end) SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(fd);
}

int closed_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("closed_loopback_port: socket");
  }
  // Bound but never listening, and left open for the life of the test process:
  // connections are refused and no other program can take the port meanwhile.
  return ntohs(address.sin_port);
}

}  // namespace sentrel::testing
