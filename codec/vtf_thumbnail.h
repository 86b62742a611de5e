// A texture's picture at most N pixels on its longer side, for file
// managers' thumbnails and previews: the largest mip level that fits,
// or the smallest level scaled down when none does; the aspect kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codec/vtf_texture.h"

namespace tesk {

// The first frame, face and depth slice of the texture in `data` (the whole
// file) as RGBA, no side above `size` (at least 1). Nothing, with the reason
// in `why`, for a texture the reader refuses.
std::optional<VtfRgbaImage> vtfThumbnail(const uint8_t* data, size_t bytes, uint32_t size, std::string* why = nullptr);

}  // namespace tesk
