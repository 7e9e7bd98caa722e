#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace sentrel::http {

// Client settings shared by every request of the system.
inline constexpr std::chrono::milliseconds kConnectTimeout{30'000};
inline constexpr int kMaxRedirects = 5;
// A transfer that receives nothing for this long is abandoned, a stream included: a peer
// that accepted the request and went silent must not hold its caller for ever.
inline constexpr std::chrono::seconds kStallTimeout{60};
// The whole exchange of a request whose answer is not a stream, body included.
inline constexpr std::chrono::seconds kRequestTimeout{120};
// A whole-body read fails when the body is longer than this.
inline constexpr std::size_t kMaxBodyBytes = 10'485'760;
// Bytes the line reader buffers ahead of the line it is assembling.
inline constexpr std::size_t kLineBufferBytes = 8192;
// A streamed line longer than this ends the body: one line is one event of a stream, and
// nothing the system reads line by line comes near it.
inline constexpr std::size_t kMaxLineBytes = 1'048'576;

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method = "GET";  // "GET", "POST" or "HEAD"
  std::string url;
  std::vector<Header> headers;  // sent in this order
  std::optional<std::string> body;
  // Overall time-out of the whole exchange; none: kRequestTimeout, or for a stream no
  // overall limit.
  std::optional<std::chrono::milliseconds> timeout;
  // The answer is a stream, read for as long as bytes keep arriving.
  bool stream = false;
  // Whether a redirect to this absolute https address may be followed. Unset: only to
  // the request's own host and port. A redirect to anything but https is never followed.
  std::function<bool(const std::string& url)> may_redirect_to;
};

// An answer whose status line and headers have arrived. The body is read on demand,
// either whole or line by line; dropping the response closes the connection.
class Response {
 public:
  struct Transfer;
  explicit Response(std::unique_ptr<Transfer> transfer);
  Response(Response&& other) noexcept;
  Response& operator=(Response&& other) noexcept;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response();

  // The HTTP status code of the final answer (after redirects).
  [[nodiscard]] int status() const;

  // The first value of a response header, its name compared without regard to case.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;

  // The rest of the body as text, invalid UTF-8 replaced by U+FFFD.
  // Error: the transfer broke (the client's description) or the body is longer than
  // kMaxBodyBytes.
  [[nodiscard]] Result<std::string> read_body();

  // The next line of the body as it arrives: it ends at a line feed, which is removed
  // together with a carriage return before it; a last line without a line feed counts.
  // None at the end of the body. Error: the transfer broke, the line is longer than
  // kMaxLineBytes, or it is not valid UTF-8; each ends the body.
  [[nodiscard]] Result<std::optional<std::string>> read_line();

  // The same two reads as raw bytes, without any UTF-8 handling.
  [[nodiscard]] Result<std::string> read_body_bytes();
  [[nodiscard]] Result<std::optional<std::string>> read_line_bytes();

  // Stops the transfer; later reads answer the end of the body.
  void close();

 private:
  std::unique_ptr<Transfer> transfer_;
};

// Sends one request with a client of its own (no connection is shared): 30 s to
// connect, TCP keep-alive on, kStallTimeout without a received byte and the overall
// time-out (see Request) end it, at most five redirects are followed where the request
// allows them, and the Authorization header is never carried to a redirect's target.
// Only the caller's headers are sent besides Host, User-Agent and the body's length.
// Answers once the final answer's headers have arrived, whatever its status.
// Error: no answer (name resolution, connection, TLS or transfer failure, a time-out,
// too many or refused redirects, a header with a line break or NUL), as the client's
// description; it never holds header values.
[[nodiscard]] Result<Response> send(const Request& request);

// Whether a HEAD request to `url` gets an answer with a status below 400 within
// `timeout`; a time-out, an error answer and any transport failure count as offline.
[[nodiscard]] bool probe_online(const std::string& url, std::chrono::milliseconds timeout);

// The error text of an answer with a failing status: "<what> error <status>: " and the
// first 200 characters of its body (none of it when the body cannot be read).
[[nodiscard]] std::string failed_answer_text(std::string_view what, Response& answer);

}  // namespace sentrel::http
