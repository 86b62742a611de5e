// Reading VTF textures: the whole texture as one MipAtlas picture for the
// views, and a 64x64 preview for the file list and the Material dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/vtf_file.h"

namespace tesk {

// An allocator that leaves new bytes as they come (value-initialising
// vectors zero everything first), for planes every byte of which the reader
// writes itself: the atlas of a 2048 x 2048 texture with alpha is 37.7 MB.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// Every mip level of a texture in one RGB picture: level 0 at the top left,
// the smaller levels in the column to its right (smallest first, from row 1),
// and for textures with alpha the same layout again as grey alpha values,
// shifted down by `rows`.
struct MipAtlas {
  int32_t stride = 0;  // pixels per row: 3 * width / 2
  int32_t rows = 0;    // rows of the colour part
  int alpha = 0;       // 1 when the alpha part follows the colour part
  PixelBuffer pixels;  // stride * rows * (1 + alpha) pixels of red, green, blue
  int32_t width = 0;   // texture size
  int32_t height = 0;
  uint32_t header[16] = {};  // the 64 header bytes as little-endian words
};

// Reads the texture at `path` into `atlas` and returns 0, or shows the
// message for the reason ("can't open VTF file", "error in VTF file header",
// "VTF file ends early" or "not enough memory for VTF file"; a warning with
// the caption " tesk ") and returns -1, leaving `atlas` as it was; `error`,
// when given, receives the reason.
int loadVTF(const std::string& path, MipAtlas& atlas, VtfError* error = nullptr);

// The same over a whole file's bytes, showing no message.
int loadVTFMemory(const uint8_t* data, size_t size, MipAtlas& atlas, VtfError* error = nullptr);

// The rows of the colour part of the atlas of a width x height texture.
int32_t mipAtlasRows(int32_t width, int32_t height);

struct VtfPreview {
  int32_t width = 0;   // texture size from the header
  int32_t height = 0;
  uint8_t alpha = 0;   // 1 when the texture has alpha
  std::vector<uint8_t> pixels;  // 64 x 64 pixels of blue, green, red, 128; 16384 bytes
};

// Decodes the level whose longer side is 64 (or the whole texture when it is
// smaller) into a mid-grey 64x64 preview. Returns nothing, without a message,
// for every file loadVTF refuses (`error`, when given, says why), so a list
// never shows a picture the texture doesn't hold. Only the start of the file
// (kVtfPreviewBytes) and its length are read.
std::optional<VtfPreview> loadVTFpreview(const std::string& path, VtfError* error = nullptr);

// The same over the file's first `size` bytes, of a file `fileSize` bytes
// long; the bytes must reach the end of the level shown (kVtfPreviewBytes
// always do).
std::optional<VtfPreview> loadVTFpreviewMemory(const uint8_t* data, size_t size, uint64_t fileSize,
                                               VtfError* error = nullptr);

// The preview of a texture of any version and format the texture reader
// takes (its first frame, face and slice), the same 64x64 layout; nothing,
// with the reason in `why`, for a file it refuses. loadVTFpreview turns to it
// for files that are not of the one layout above.
std::optional<VtfPreview> previewOfAnyTexture(const uint8_t* data, size_t size, std::string* why = nullptr);

// Enough of the start of any file the readers take for its preview: the
// header, the largest low-resolution image (255 x 255) and every level up to
// 64 x 64 with alpha blocks.
constexpr size_t kVtfPreviewBytes = 64 * 1024;

}  // namespace tesk
