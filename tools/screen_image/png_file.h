#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "util/result.h"

namespace sentrel::screen_image {

// An 8-bit picture, rows top to bottom without padding: RGB (3 channels) or RGBA (4).
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
  std::vector<std::uint8_t> bytes;
};

// Whether the file begins with the PNG signature (false when it cannot be read).
bool has_png_signature(const std::string& path);

// Decodes a PNG file to RGB, or RGBA when it has transparency. Error: libpng's reason
// (a broken header, a truncated or corrupt file).
Result<Pixels> read_png(const std::string& path);

// Encodes for speed rather than size: the files are read back at once by our own code,
// never kept. Error: libpng's reason, or the stream's write error.
Status write_png(std::FILE* stream, const Pixels& pixels);

}  // namespace sentrel::screen_image
