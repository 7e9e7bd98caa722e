// sentrel_harness: runs the back end without a desktop and drives it with JSON lines.
// See tests/README.md ("Driving the back end from a shell").
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "harness/harness_session.h"

namespace {

constexpr const char* kUsage =
    "usage: sentrel_harness [--input FILE] [--no-screen] [--no-accessibility] [--no-store]\n"
    "                       [--quillfen PATH] [--concurrent] [--answer-timeout-ms N]\n"
    "Reads {\"cmd\",\"args\",\"window\"} lines (or {\"wait\":event,\"count\":n}) and writes\n"
    "one JSON line per answer and per event, in order.\n";

}  // namespace

int main(int argc, char** argv) {
  sentrel::testing::HarnessOptions options;
  std::string input_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--input" && has_value) {
      input_path = argv[++i];
    } else if (arg == "--no-screen") {
      options.screen_permission = false;
    } else if (arg == "--no-accessibility") {
      options.accessibility_permission = false;
    } else if (arg == "--no-store") {
      options.open_store = false;
    } else if (arg == "--quillfen" && has_value) {
      options.quillfen = argv[++i];
    } else if (arg == "--concurrent") {
      options.wait_for_each_answer = false;
    } else if (arg == "--answer-timeout-ms" && has_value) {
      options.answer_timeout = std::chrono::milliseconds(std::stoll(argv[++i]));
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  std::ifstream file;
  if (!input_path.empty()) {
    file.open(input_path);
    if (!file) {
      std::fprintf(stderr, "sentrel_harness: cannot read %s: %s\n", input_path.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  std::istream& input = input_path.empty() ? std::cin : file;

  sentrel::testing::HarnessSession session(options, [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  if (session.store_error()) {
    std::fprintf(stderr, "sentrel_harness: store unavailable: %s\n",
                 session.store_error()->c_str());
  }
  std::string line;
  while (std::getline(input, line)) session.handle_line(line);
  session.finish();
  return 0;
}
