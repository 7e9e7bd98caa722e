#pragma once

#include <string>
#include <string_view>

namespace sentrel::util {

// A random version-4 UUID, lower-case and hyphenated (36 characters), from the
// operating system's cryptographic random source.
std::string new_uuid_v4();

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64_encode(std::string_view bytes);

}  // namespace sentrel::util
