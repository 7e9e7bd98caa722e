#include "cloud/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "util/build_config.h"

namespace sentrel::http {

namespace {

constexpr const char* kTooLarge = "response body larger than 10485760 bytes";
constexpr const char* kLineTooLong = "line of the response longer than 1048576 bytes";

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

#ifdef SENTREL_TEST_HOOKS
// Test builds only: a whole number from the environment, when the variable is set.
std::optional<long> test_setting(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::strtol(text, nullptr, 10);
}
#endif

// Tests shorten the limits instead of waiting a minute for each.
std::chrono::seconds stall_timeout() {
#ifdef SENTREL_TEST_HOOKS
  if (const auto seconds = test_setting("SENTREL_TEST_STALL_SECONDS")) {
    return std::chrono::seconds(*seconds);
  }
#endif
  return kStallTimeout;
}

std::optional<std::chrono::milliseconds> overall_timeout(const Request& request) {
  if (request.timeout) return request.timeout;
  if (request.stream) return std::nullopt;
#ifdef SENTREL_TEST_HOOKS
  if (const auto ms = test_setting("SENTREL_TEST_REQUEST_TIMEOUT_MS")) {
    return std::chrono::milliseconds(*ms);
  }
#endif
  return kRequestTimeout;
}

}  // namespace

struct Response::Transfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* header_list = nullptr;
  curl_slist* connect_to = nullptr;
  std::string request_body;  // curl reads the body from here while sending
  char error[CURL_ERROR_SIZE] = {};

  int status = 0;
  bool headers_done = false;
  std::vector<Header> headers;

  std::string pending;  // body bytes received and not yet handed on
  std::string line;     // the line being assembled by read_line
  std::size_t pause_threshold = kLineBufferBytes;
  bool paused = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
  std::string multi_error;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    curl_slist_free_all(header_list);
    curl_slist_free_all(connect_to);
  }

  [[nodiscard]] std::string describe() const {
    if (!multi_error.empty()) return multi_error;
    if (error[0] != '\0') return error;
    return curl_easy_strerror(result);
  }

  // Runs the transfer until `ready` holds or the transfer has finished.
  void drive(const std::function<bool()>& ready) {
    while (!finished && !ready()) {
      int running = 0;
      const CURLMcode code = curl_multi_perform(multi, &running);
      if (code != CURLM_OK) {
        finished = true;
        multi_error = curl_multi_strerror(code);
        break;
      }
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
          finished = true;
          result = message->data.result;
        }
      }
      if (finished || ready()) break;
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void resume() {
    if (!paused || finished) return;
    paused = false;
    // May deliver the held-back data through on_body before it returns.
    curl_easy_pause(easy, CURLPAUSE_CONT);
  }

  [[nodiscard]] bool failed() const {
    return finished && (result != CURLE_OK || !multi_error.empty());
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view text(data, bytes);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.substr(0, 5) == "HTTP/") {
      // A new status line: an interim answer or a new hop replaces what came before.
      self.headers.clear();
      self.headers_done = false;
      self.status = 0;
      const auto space = text.find(' ');
      if (space != std::string_view::npos) {
        for (std::size_t i = space + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
          self.status = self.status * 10 + (text[i] - '0');
        }
      }
    } else if (text.empty()) {
      // 1xx answers are followed by the real one.
      if (self.status >= 200) self.headers_done = true;
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
      self.headers.push_back({std::string(trim_ows(text.substr(0, colon))),
                              std::string(trim_ows(text.substr(colon + 1)))});
    }
    return bytes;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    // Hold the sender back until the reader has taken what is buffered.
    if (self.pending.size() >= self.pause_threshold) {
      self.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    self.pending.append(data, size * count);
    return size * count;
  }
};

namespace {

using Transfer = Response::Transfer;

#ifdef SENTREL_TEST_HOOKS
std::vector<std::string> split_list(const char* text) {
  std::vector<std::string> out;
  if (text == nullptr) return out;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const auto item = trim_ows(rest.substr(0, comma));
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}
#endif

Result<std::unique_ptr<Transfer>> start(const Request& request,
                                        std::optional<std::chrono::milliseconds> timeout) {
  ensure_curl_initialised();
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  t->multi = curl_multi_init();
  if (t->easy == nullptr || t->multi == nullptr) return fail("could not start the HTTP client");
  CURL* easy = t->easy;

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  const std::string user_agent = std::string("norva-sentrel/") + build::kVersion;
  curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
  if (timeout) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout->count()));
  // Less than a byte a second for the whole stall time ends the transfer; a paused one
  // (its reader is busy) is not measured.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall_timeout().count()));
  // A peer that vanished without a word (a half-open connection) is noticed.
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, 30L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, 15L);
  // Redirects are followed by send() itself, so that it decides which headers travel.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());

  bool accept_given = false;
  for (const auto& header : request.headers) {
    // A line break would let a value (a token from a sign-in link, say) add headers of
    // its own; the text never repeats the value.
    constexpr std::string_view kBreaks("\r\n\0", 3);
    if (header.name.find_first_of(kBreaks) != std::string::npos ||
        header.value.find_first_of(kBreaks) != std::string::npos) {
      return fail("header " + header.name + " refused: line break or NUL in its value");
    }
    accept_given = accept_given || iequals(header.name, "Accept");
    const std::string line = header.name + ": " + header.value;
    curl_slist* grown = curl_slist_append(t->header_list, line.c_str());
    if (grown == nullptr) return fail("could not start the HTTP client");
    t->header_list = grown;
  }
  const auto blank = [&t](const char* header) {
    if (curl_slist* grown = curl_slist_append(t->header_list, header)) t->header_list = grown;
  };
  // An empty "Expect:" keeps curl from waiting for "100 Continue" before a large body,
  // and an empty "Accept:" drops curl's own "Accept: */*": a request carries only the
  // headers its caller names.
  blank("Expect:");
  if (!accept_given) blank("Accept:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->header_list);

  if (request.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    // Every other method carries a body, an empty one when none is given.
    t->request_body = request.body.value_or("");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t->request_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->request_body.c_str());
    if (request.method != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  }

#ifdef SENTREL_TEST_HOOKS
  // Test builds only: reach the loopback fake service ("host:port:address:port" items)
  // and trust its throw-away certificate authority.
  for (const auto& item : split_list(std::getenv("SENTREL_TEST_RESOLVE"))) {
    if (curl_slist* grown = curl_slist_append(t->connect_to, item.c_str())) t->connect_to = grown;
  }
  if (t->connect_to != nullptr) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, t->connect_to);
  if (const char* ca_file = std::getenv("SENTREL_TEST_CA_FILE"); ca_file != nullptr && *ca_file) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file);
  }
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
#endif

  if (curl_multi_add_handle(t->multi, easy) != CURLM_OK)
    return fail("could not start the HTTP client");
  return t;
}

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (iequals(header.name, name)) return header.value;
  }
  return std::nullopt;
}

// The absolute address a Location value points to from `base`; none when it cannot be
// formed.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  CURLU* url = curl_url();
  if (url == nullptr) return std::nullopt;
  std::optional<std::string> out;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text != nullptr) {
      out = std::string(text);
      curl_free(text);
    }
  }
  curl_url_cleanup(url);
  return out;
}

// Where an absolute URL leads: scheme, host and port (the scheme's default when none is
// given).
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Origin> origin_of(const std::string& address) {
  CURLU* url = curl_url();
  if (url == nullptr) return std::nullopt;
  std::optional<Origin> out;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    Origin origin;
    const auto part = [url](CURLUPart which, unsigned flags, std::string& into) {
      char* text = nullptr;
      if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return false;
      into = text;
      curl_free(text);
      return true;
    };
    if (part(CURLUPART_SCHEME, 0, origin.scheme) && part(CURLUPART_HOST, 0, origin.host)) {
      (void)part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port);
      out = std::move(origin);
    }
  }
  curl_url_cleanup(url);
  return out;
}

// Why a redirect to `target` is not followed, or none when it may be. A redirect must not
// carry a request body, or the request itself, where its caller would not send it.
std::optional<std::string> redirect_refusal(const Request& request, const std::string& target) {
  const auto to = origin_of(target);
  if (!to || !iequals(to->scheme, "https")) return "redirect to a plain http address refused";
  bool allowed = false;
  if (request.may_redirect_to) {
    allowed = request.may_redirect_to(target);
  } else if (const auto from = origin_of(request.url)) {
    allowed = iequals(from->host, to->host) && from->port == to->port;
  }
  if (!allowed) return "redirect to " + to->host + " refused";
  return std::nullopt;
}

// The request for the next hop: never with Authorization (a redirect may lead to another
// host, port or scheme); 303, and 301/302 after a POST, continue as GET without a body.
Request next_hop(const Request& previous, int status, std::string url) {
  Request next = previous;
  next.url = std::move(url);
  std::erase_if(next.headers, [](const Header& h) { return iequals(h.name, "Authorization"); });
  const bool to_get = (status == 303 && previous.method != "HEAD") ||
                      ((status == 301 || status == 302) && previous.method == "POST");
  if (to_get) {
    next.method = "GET";
    next.body.reset();
  }
  return next;
}

}  // namespace

Response::Response(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&& other) noexcept = default;
Response& Response::operator=(Response&& other) noexcept = default;
Response::~Response() = default;

int Response::status() const {
  return transfer_->status;
}

std::optional<std::string> Response::header(std::string_view name) const {
  return find_header(transfer_->headers, name);
}

Result<std::string> Response::read_body_bytes() {
  Transfer& t = *transfer_;
  std::string raw = std::move(t.line);
  t.line.clear();
  t.pause_threshold = kMaxBodyBytes + 1;
  for (;;) {
    raw += t.pending;
    t.pending.clear();
    if (raw.size() > kMaxBodyBytes) return fail(kTooLarge);
    if (t.finished) {
      if (t.failed()) return fail(t.describe());
      return raw;
    }
    t.resume();
    t.drive([&t] { return !t.pending.empty(); });
  }
}

Result<std::optional<std::string>> Response::read_line_bytes() {
  Transfer& t = *transfer_;
  t.pause_threshold = kLineBufferBytes;
  const auto hand_on = [&t](bool ended_by_feed) {
    std::string out = std::move(t.line);
    t.line.clear();
    if (ended_by_feed && !out.empty() && out.back() == '\r') out.pop_back();
    return std::optional<std::string>(std::move(out));
  };
  for (;;) {
    const auto feed = t.pending.find('\n');
    const std::size_t taken = feed == std::string::npos ? t.pending.size() : feed;
    if (t.line.size() + taken > kMaxLineBytes) {
      // Ends the body as a broken connection would, before the line can grow further.
      close();
      return fail(kLineTooLong);
    }
    if (feed != std::string::npos) {
      t.line.append(t.pending, 0, feed);
      t.pending.erase(0, feed + 1);
      return hand_on(true);
    }
    t.line += t.pending;
    t.pending.clear();
    if (t.finished) {
      if (t.failed()) return fail(t.describe());
      if (t.line.empty()) return std::optional<std::string>();
      return hand_on(false);
    }
    t.resume();
    t.drive([&t] { return !t.pending.empty(); });
  }
}

void Response::close() {
  Transfer& t = *transfer_;
  t.finished = true;
  t.result = CURLE_OK;
  t.multi_error.clear();
  t.pending.clear();
  t.line.clear();
}

Result<Response> send(const Request& request) {
  using Clock = std::chrono::steady_clock;
  const auto timeout = overall_timeout(request);
  const auto deadline =
      timeout ? std::optional<Clock::time_point>(Clock::now() + *timeout) : std::nullopt;
  Request current = request;
  for (int hop = 0;; ++hop) {
    std::optional<std::chrono::milliseconds> remaining;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return fail(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
      remaining = left;
    }
    auto started = start(current, remaining);
    if (!started) return fail(started.error());
    std::unique_ptr<Transfer> t = std::move(*started);
    t->drive([&t] { return t->headers_done; });
    if (!t->headers_done) {
      if (t->failed()) return fail(t->describe());
      // Finished without a final header block (an answer without body, or HTTP/0.9).
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      t->status = static_cast<int>(code);
    }
    if (is_redirect(t->status)) {
      const auto location = find_header(t->headers, "Location");
      if (location && !location->empty()) {
        if (hop >= kMaxRedirects) return fail(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS));
        auto target = resolve_location(current.url, *location);
        if (!target) return fail(curl_easy_strerror(CURLE_URL_MALFORMAT));
        if (auto refused = redirect_refusal(current, *target)) return fail(std::move(*refused));
        current = next_hop(current, t->status, std::move(*target));
        continue;
      }
    }
    return Response(std::move(t));
  }
}

bool probe_online(const std::string& url, std::chrono::milliseconds timeout) {
  Request request;
  request.method = "HEAD";
  request.url = url;
  request.timeout = timeout;
  // Nothing but a HEAD request travels: any https address may answer for the site.
  request.may_redirect_to = [](const std::string&) { return true; };
  const auto answer = send(request);
  return answer && answer->status() < 400;
}

}  // namespace sentrel::http
