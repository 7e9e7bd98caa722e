// Holds the Secret Service's bus name without ever answering, for the end-to-end tests of
// the desktop application: prints "ready" once the name is taken and keeps it until its
// standard input ends.
#include <cstdio>
#include <exception>

#include "unanswering_secret_service.h"

int main() {
  try {
    sentrel::testing::UnansweringSecretService service;
    std::puts("ready");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "unanswering_secret_service: %s\n", error.what());
    return 1;
  }
  return 0;
}
