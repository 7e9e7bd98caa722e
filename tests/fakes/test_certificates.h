#pragma once

#include <openssl/types.h>

#include <string>
#include <vector>

namespace sentrel::testing {

// A throw-away certificate authority and one server certificate signed by it, made once
// per test process: the key pair never leaves the process, the authority's certificate
// is written to a temporary PEM file (removed when the process ends) for the client's
// trust store.
struct TestCertificates {
  std::string ca_file;          // PEM of the authority, for SENTREL_TEST_CA_FILE
  X509* server_cert = nullptr;  // owned by the process-wide instance
  EVP_PKEY* server_key = nullptr;
  std::vector<std::string> names;  // DNS names the server certificate covers
};

// The process-wide instance. Its server certificate covers the service domain and all
// its subdomains, the hosts of the site, default base URL and OpenRouter addresses, and
// `kOtherTestHost`. Throws std::runtime_error when OpenSSL fails.
const TestCertificates& test_certificates();

// A host outside the service domain that the fake service also answers for (a
// redirect target that must not receive credentials).
inline constexpr const char* kOtherTestHost = "elsewhere.example";

}  // namespace sentrel::testing
