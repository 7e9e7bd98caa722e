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

// Why a PNG file could not be decoded: libpng's reason, and whether it failed before
// the picture's size was known (not a PNG at all, or a broken header) or while reading
// the picture (a truncated or corrupt file).
struct PngReadError {
  bool header_read = false;
  std::string reason;
};

// Decodes a PNG file to RGB, or RGBA when it has transparency.
tl::expected<Pixels, PngReadError> read_png(const std::string& path);

// Encodes for speed rather than size: the files are read back at once by our own code,
// never kept. Error: libpng's reason, or the stream's write error.
Status write_png(std::FILE* stream, const Pixels& pixels);

}  // namespace sentrel::screen_image
