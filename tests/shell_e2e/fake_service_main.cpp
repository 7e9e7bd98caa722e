// The fake HTTPS service as a program of its own, for end-to-end tests that start the
// real executable: answers from a JSON script, prints how to reach it, logs every
// request as a JSON line and runs until its standard input closes.
//
//   shell_e2e_fake_service SCRIPT.json LOG.jsonl
//
// SCRIPT: [{"method":"GET","path":"/api/auth/whoami","status":200,"body":"{...}",
//           "delay_ms":0,"once":false}, ...]
// Prints one line: "SENTREL_TEST_RESOLVE=<value>\tSENTREL_TEST_CA_FILE=<value>".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "fakes/fake_service.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: shell_e2e_fake_service SCRIPT.json LOG.jsonl\n";
    return 2;
  }
  std::ifstream script_file(argv[1]);
  std::stringstream script_text;
  script_text << script_file.rdbuf();
  const auto script = nlohmann::json::parse(script_text.str(), nullptr, false);
  if (!script.is_array()) {
    std::cerr << "shell_e2e_fake_service: the script is not a JSON array\n";
    return 2;
  }

  sentrel::testing::FakeService service;
  const std::string log_path = argv[2];
  for (const auto& entry : script) {
    const std::string method = entry.value("method", "GET");
    const std::string path = entry.value("path", "/");
    auto reply = sentrel::testing::Reply::json(entry.value("status", 200), entry.value("body", ""));
    reply.delay = std::chrono::milliseconds(entry.value("delay_ms", 0));
    if (entry.value("once", false)) {
      service.once(method, path, reply);
    } else {
      service.on(method, path, reply);
    }
  }

  const char* resolve = std::getenv("SENTREL_TEST_RESOLVE");
  const char* ca_file = std::getenv("SENTREL_TEST_CA_FILE");
  std::printf("SENTREL_TEST_RESOLVE=%s\tSENTREL_TEST_CA_FILE=%s\n", resolve ? resolve : "",
              ca_file ? ca_file : "");
  std::fflush(stdout);

  // Runs until the harness closes standard input, then writes what was received.
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  std::ofstream log(log_path, std::ios::trunc);
  for (const auto& request : service.requests()) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    log << nlohmann::json{{"method", request.method},
                          {"target", request.target},
                          {"headers", headers},
                          {"body", request.body}}
               .dump()
        << "\n";
  }
  return 0;
}
