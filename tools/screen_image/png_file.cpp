#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <utility>

namespace sentrel::screen_image {

namespace {

struct WriteFailure {
  char message[256] = "";
};

void on_write_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_write_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: this frame holds nothing with a destructor, so
// jumping out of it leaks nothing.
bool encode(png_structp png, png_infop info, std::FILE* stream, const Pixels& pixels,
            png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, stream);
  png_set_IHDR(png, info, pixels.width, pixels.height, 8,
               pixels.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screens are mostly flat areas and text: the fastest zlib level with the "up" filter
  // keeps a full screen nearly as small as the default settings at a third of their
  // time, and undoing "up" (unlike "sub") runs many bytes at a time when sips reads it.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool has_png_signature(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::array<unsigned char, 8> signature{};
  const bool whole = std::fread(signature.data(), 1, signature.size(), file) == signature.size();
  std::fclose(file);
  return whole && png_sig_cmp(signature.data(), 0, signature.size()) == 0;
}

Result<Pixels> read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    std::string why = image.message;
    png_image_free(&image);
    return fail(std::move(why));
  }
  Pixels pixels;
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.channels = alpha ? 4 : 3;
  pixels.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.bytes.data(), 0, nullptr) == 0) {
    std::string why = image.message;
    png_image_free(&image);
    return fail(std::move(why));
  }
  return pixels;
}

Status write_png(std::FILE* stream, const Pixels& pixels) {
  WriteFailure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_write_error, on_write_warning);
  if (png == nullptr) return fail("cannot start the PNG encoder");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail("cannot start the PNG encoder");
  }
  const std::size_t stride = std::size_t{pixels.width} * static_cast<std::size_t>(pixels.channels);
  std::vector<png_bytep> rows(pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels.bytes.data() + y * stride);
  }
  const bool encoded = encode(png, info, stream, pixels, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!encoded) return fail(failure.message);
  if (std::ferror(stream) != 0) return fail(std::strerror(errno));
  return ok();
}

}  // namespace sentrel::screen_image
