// PNG writing through stb's writer, into memory, then one safe replacement.
#include "imagefiles/png.h"

#include <cstring>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tesk {
namespace {

// Both sides must be 1 to 65535. This keeps the row stride handed to stb, width * channels, at
// most 65535 * 4 = 262140, well inside its int.
bool acceptedSize(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

// The callback stb's writer calls with each piece of the file as it is produced. `context` is the
// vector given in encodePixels, and each piece is appended at its end, so the vector ends up
// holding the whole file in order.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::optional<std::vector<uint8_t>> encodePixels(int32_t width, int32_t height, int channels, const uint8_t* pixels) {
  std::vector<uint8_t> file;
  // The stride is width * channels: rows packed with no padding, top row first. A zero return from
  // the writer becomes nullopt, and the partly filled vector is dropped.
  if (!stbi_write_png_to_func(appendBytes, &file, width, height, channels, pixels, width * channels))
    return std::nullopt;
  return file;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodePng(int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha) {
  if (!acceptedSize(width, height)) return std::nullopt;
  // Without alpha, the caller's plane goes to the writer as it is, with no copy.
  if (!alpha) return encodePixels(width, height, 3, rgb);
  // Pixel i takes rgb bytes 3i to 3i+2 and then alpha[i]. A 2 by 1 picture becomes 8 bytes.
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&rgba[i * 4], rgb + i * 3, 3);
    rgba[i * 4 + 3] = alpha[i];
  }
  return encodePixels(width, height, 4, rgba.data());
}

std::optional<std::vector<uint8_t>> encodePngRgba(int32_t width, int32_t height, const uint8_t* rgba, bool keepAlpha) {
  if (!acceptedSize(width, height)) return std::nullopt;
  if (keepAlpha) return encodePixels(width, height, 4, rgba);
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(pixels * 3);
  // Keeps the first three of every four bytes. Two RGBA pixels (8 bytes) become 6.
  for (size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], rgba + i * 4, 3);
  return encodePixels(width, height, 3, rgb.data());
}

bool writePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha,
              FileError* error) {
  const auto file = encodePng(width, height, rgb, alpha);
  // A refused size or a failed encode returns false here without setting `error` and without
  // touching the file at `path`.
  if (!file) return false;
  return writeFileReplacing(path, {{file->data(), file->size()}}, error);
}

}  // namespace tesk
