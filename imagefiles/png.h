// PNG writing: the picture with its alpha channel when it has one. Written
// with stb's PNG writer, which is compiled into both builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tesk {

// The whole PNG file of a top-row-first red, green, blue plane and, when
// `alpha` is given, its one-byte alpha plane (8-bit RGBA then, else 8-bit
// RGB). Nothing for a size of 0 or below, or above 65535 a side.
std::optional<std::vector<uint8_t>> encodePng(int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha);

// The same from interleaved red, green, blue, alpha pixels; `keepAlpha`
// false writes RGB and drops the fourth bytes.
std::optional<std::vector<uint8_t>> encodePngRgba(int32_t width, int32_t height, const uint8_t* rgba, bool keepAlpha);

// Writes encodePng through a temporary file beside `path`. False, leaving
// any existing file as it was, when the size is refused or the file can't
// be written (the reason in `error` when given).
bool writePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha,
              FileError* error = nullptr);

}  // namespace tesk
