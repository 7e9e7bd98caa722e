#include "box_downscale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sentrel::screen_image {

namespace {

// The source pixels one output pixel covers along an axis, and how much of each.
struct Span {
  std::uint32_t first = 0;
  std::vector<float> weights;  // sum to 1
};

std::vector<Span> spans(std::uint32_t source_length, std::uint32_t target_length) {
  std::vector<Span> result(target_length);
  const double scale = static_cast<double>(source_length) / target_length;
  for (std::uint32_t i = 0; i < target_length; ++i) {
    const double begin = i * scale;
    const double end = std::min<double>((i + 1) * scale, source_length);
    Span& span = result[i];
    span.first = static_cast<std::uint32_t>(begin);
    for (std::uint32_t s = span.first; s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
      if (covered > 1e-9) span.weights.push_back(static_cast<float>(covered / scale));
    }
  }
  return result;
}

}  // namespace

Size fitted_size(Size size, std::uint64_t max_side) {
  const std::uint32_t longer = std::max(size.width, size.height);
  if (longer <= max_side) return size;
  const double scale = static_cast<double>(max_side) / longer;
  const auto side = [scale](std::uint32_t length) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(length * scale)));
  };
  return {side(size.width), side(size.height)};
}

Pixels box_downscale(const Pixels& source, Size target) {
  const auto channels = static_cast<std::size_t>(source.channels);
  const std::size_t source_stride = source.width * channels;
  const auto columns = spans(source.width, target.width);
  const auto rows = spans(source.height, target.height);

  Pixels result;
  result.width = target.width;
  result.height = target.height;
  result.channels = source.channels;
  result.bytes.resize(std::size_t{target.width} * target.height * channels);

  // Rows first: the covered source rows are summed into one row of floats, which is
  // then narrowed column by column, so every source byte is read about once.
  std::vector<float> row_sum(source_stride);
  std::uint8_t* out = result.bytes.data();
  for (const Span& row : rows) {
    std::fill(row_sum.begin(), row_sum.end(), 0.0F);
    for (std::size_t k = 0; k < row.weights.size(); ++k) {
      const std::uint8_t* in = source.bytes.data() + (row.first + k) * source_stride;
      const float weight = row.weights[k];
      for (std::size_t x = 0; x < source_stride; ++x) row_sum[x] += weight * in[x];
    }
    for (const Span& column : columns) {
      for (std::size_t c = 0; c < channels; ++c) {
        float value = 0.0F;
        for (std::size_t k = 0; k < column.weights.size(); ++k) {
          value += column.weights[k] * row_sum[(column.first + k) * channels + c];
        }
        // The weights sum to 1, so the value lies within 0 to 255 but for rounding.
        *out++ = static_cast<std::uint8_t>(std::min(value + 0.5F, 255.0F));
      }
    }
  }
  return result;
}

}  // namespace sentrel::screen_image
