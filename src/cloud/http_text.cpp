// The text-level reads of an HTTP response. They live in sentrel_core, apart from the
// transport in http_client.cpp (built as sentrel_http and sentrel_http_testable), so that
// the transport needs nothing from the core and the static link order core -> http holds.
#include "cloud/http_client.h"
#include "util/utf8.h"

namespace sentrel::http {

Result<std::string> Response::read_body() {
  auto bytes = read_body_bytes();
  if (!bytes) return fail(bytes.error());
  return util::decode_lossy(*bytes);
}

Result<std::optional<std::string>> Response::read_line() {
  auto line = read_line_bytes();
  if (!line) return fail(line.error());
  if (*line && !util::is_valid_utf8(**line)) {
    // A broken line ends the body: nothing after it is handed on.
    close();
    return fail("stream did not contain valid UTF-8");
  }
  return line;
}

std::string failed_answer_text(std::string_view what, Response& answer) {
  const std::string body = answer.read_body().value_or("");
  return std::string(what) + " error " + std::to_string(answer.status()) + ": " +
         std::string(util::take_chars(body, 200));
}

}  // namespace sentrel::http
