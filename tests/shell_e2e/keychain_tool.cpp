// Reads one item of the application's keychain the way the application does, for the
// end-to-end tests: prints its value, nothing when there is no such item.
//
//   shell_e2e_keychain ACCOUNT
#include <cstdio>

#include "platform/linux/secret_service_keychain.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: shell_e2e_keychain ACCOUNT\n", stderr);
    return 2;
  }
  sentrel::platform::SecretServiceKeychain keychain;
  const auto value = keychain.get(argv[1]);
  if (!value) {
    std::fprintf(stderr, "shell_e2e_keychain: %s\n", value.error().c_str());
    return 1;
  }
  if (*value) std::fputs((*value)->c_str(), stdout);
  return 0;
}
