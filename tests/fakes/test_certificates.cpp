#include "fakes/test_certificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

#include "util/build_config.h"

namespace sentrel::testing {

namespace {

void check(bool success, const char* what) {
  if (!success) throw std::runtime_error(std::string("test certificates: ") + what);
}

// "https://host[:port]/path" -> "host".
std::string host_of(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
  }
  url = url.substr(0, url.find_first_of("/?#"));
  return std::string(url.substr(0, url.find(':')));
}

EVP_PKEY* new_key() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  check(key != nullptr, "key generation");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  check(X509_add_ext(cert, extension, -1) == 1, "add extension");
  X509_EXTENSION_free(extension);
}

X509* new_cert(EVP_PKEY* key, const std::string& common_name, long serial) {
  X509* cert = X509_new();
  check(cert != nullptr, "certificate");
  check(X509_set_version(cert, X509_VERSION_3) == 1, "version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1, "serial");
  check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "not before");
  check(X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600) != nullptr, "not after");
  check(X509_set_pubkey(cert, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert);
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                                   -1, 0) == 1,
        "subject");
  return cert;
}

class Owner {
 public:
  Owner() {
    EVP_PKEY* ca_key = new_key();
    X509* ca = new_cert(ca_key, "Sentrel Test Authority", 1);
    check(X509_set_issuer_name(ca, X509_get_subject_name(ca)) == 1, "issuer");
    add_extension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(ca, ca, NID_subject_key_identifier, "hash");
    check(X509_sign(ca, ca_key, EVP_sha256()) > 0, "sign authority");

    const std::string domain = build::kServiceDomain;
    std::set<std::string> names = {domain,
                                   "*." + domain,
                                   host_of(build::kSiteUrl),
                                   host_of(build::kDefaultBaseUrl),
                                   host_of(build::kOpenRouterUrl),
                                   kOtherTestHost};
    certs_.names.assign(names.begin(), names.end());
    std::string alt_names;
    for (const auto& host : certs_.names) {
      if (!alt_names.empty()) alt_names += ",";
      alt_names += "DNS:" + host;
    }

    certs_.server_key = new_key();
    certs_.server_cert = new_cert(certs_.server_key, domain, 2);
    X509* leaf = certs_.server_cert;
    check(X509_set_issuer_name(leaf, X509_get_subject_name(ca)) == 1, "issuer");
    add_extension(leaf, ca, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(leaf, ca, NID_key_usage, "critical,digitalSignature");
    add_extension(leaf, ca, NID_ext_key_usage, "serverAuth");
    add_extension(leaf, ca, NID_subject_alt_name, alt_names);
    add_extension(leaf, ca, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(leaf, ca_key, EVP_sha256()) > 0, "sign server");

    std::string pattern =
        (std::filesystem::temp_directory_path() / "sentrel-test-ca-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    dir_ = pattern;
    certs_.ca_file = (dir_ / "ca.pem").string();
    FILE* out = std::fopen(certs_.ca_file.c_str(), "w");
    check(out != nullptr, "open authority file");
    const bool written = PEM_write_X509(out, ca) == 1;
    std::fclose(out);
    check(written, "write authority file");

    X509_free(ca);
    EVP_PKEY_free(ca_key);
  }

  ~Owner() {
    X509_free(certs_.server_cert);
    EVP_PKEY_free(certs_.server_key);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  [[nodiscard]] const TestCertificates& certs() const { return certs_; }

 private:
  TestCertificates certs_;
  std::filesystem::path dir_;
};

}  // namespace

const TestCertificates& test_certificates() {
  static const Owner owner;
  return owner.certs();
}

}  // namespace sentrel::testing
