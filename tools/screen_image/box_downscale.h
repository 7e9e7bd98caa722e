#pragma once

#include <cstdint>

#include "png_file.h"

namespace sentrel::screen_image {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The size with the longer side at most `max_side`, the aspect kept (each side rounded
// to the nearest pixel, at least 1); the size itself when it already fits.
Size fitted_size(Size size, std::uint64_t max_side);

// Shrinks to `target` (no larger than the picture), each output pixel the average of
// the source area it covers, partly covered pixels weighted by their share.
Pixels box_downscale(const Pixels& source, Size target);

}  // namespace sentrel::screen_image
