// Image-to-VTF conversion (convertBmp) and adding an alpha channel to an
// existing texture (addAlphaVTF), both in the one VTF layout tesk writes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/mip_filter.h"

namespace tesk {

// The DXT encoder a conversion uses: the exact one-pass encoder (tesk's own
// bytes) or the high-quality one.
enum class EncoderQuality { Fast, High };

// convertBmp's results.
constexpr int kConvertWritten = 0;
constexpr int kConvertSizeRefused = -1;  // a side is not a power of two from 4 to 2048 and scaling is not allowed
constexpr int kConvertUnreadable = -2;   // the image could not be read
constexpr int kConvertWriteFailed = -3;  // the texture file could not be written

// A side a texture may have: a power of two from 4 to 2048.
bool isAcceptedTextureSide(int32_t side);

// The texture's file name for an image path, the one rule for the converter
// and the desktop's drops: the name after the last slash, backslash or colon
// with its extension (from its last dot on) replaced by ".vtf", or ".vtf"
// added when it has none: wall.bmp, glass.targa and brick give wall.vtf,
// glass.vtf and brick.vtf. A dot that starts the name begins no extension.
std::string textureNameForImage(const std::string& imagePath);

// Converts the image into outputDir/<textureNameForImage> and returns the
// result code. With allowScale, width and height (in) are the size for an
// image whose own size is refused, and must be accepted sides. When the
// size is refused without allowScale, width and height (out) receive the
// image's own size. normalMap turns the colour plane into a normal map first.
// Nothing is written unless the result is kConvertWritten; an existing file
// is replaced whole.
// On failure `why`, when given, receives the cause in a few words
// (why the image can't be read, or why the texture can't be written).
int convertBmp(const std::string& imagePath, const std::string& outputDir, int32_t& width, int32_t& height,
               int allowScale, int normalMap, std::string* why = nullptr);

struct ConvertOptions;
// The same with choices (see ConvertOptions below). A normal map made with
// NormalSource::Normal takes the image's colours as its vectors; flipGreen
// turns over the green of any normal map.
int convertBmp(const std::string& imagePath, const std::string& outputDir, int32_t& width, int32_t& height,
               int allowScale, int normalMap, const ConvertOptions& options, std::string* why = nullptr);

// The same conversion from an image in memory, returning the file's bytes
// (for callers that write elsewhere, and for tests and benchmarks).
std::vector<uint8_t> encodeVTF(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                               int32_t height, bool normal);

// The choices a conversion can take. The defaults are tesk's own texture:
// the exact encoder, DXT1 (DXT5 with alpha), normal maps from brightness in
// DXT1, box-filtered mip levels.
enum class TextureFormat { Auto, DXT1, DXT5, BGR888, BGRA8888, I8, IA88 };
enum class NormalSource { Height, Normal };

struct ConvertOptions {
  EncoderQuality quality = EncoderQuality::Fast;
  TextureFormat format = TextureFormat::Auto;        // Auto: as below
  TextureFormat normalFormat = TextureFormat::DXT1;  // a normal map's format under Auto: DXT1, DXT5 or BGR888
  NormalSource normalSource = NormalSource::Height;  // Normal: the image already is a normal map
  bool flipGreen = false;                            // a normal map's green turned over (the other Y convention)
  MipFilter mipFilter = MipFilter::Box;
  bool linearMips = false;  // colour filtered in linear light (never a normal map's)
  int threads = 1;          // cores the exact encoder may use for one level
};

// The format a conversion writes: the chosen one, or under Auto the normal-map
// format for a normal map (DXT5 for DXT1 and BGRA8888 for BGR888 when the
// image has alpha), DXT5 for an image with alpha and DXT1 otherwise.
TextureFormat chosenFormat(const ConvertOptions& options, bool hasAlpha, bool normal);

// encodeVTF with choices. The file stays VTF 7.1 with a DXT1 low-resolution
// image; uncompressed levels hold their pixels row by row (BGR888: blue,
// green, red; BGRA8888 adds alpha; I8: brightness; IA88: brightness and
// alpha). Formats without alpha drop the image's; formats with it, on an
// image without, store 255 and leave the alpha flag clear.
std::vector<uint8_t> encodeVTF(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                               int32_t height, bool normal, const ConvertOptions& options);

// encodeVTF over planes whose rows are still arriving (a picture read on
// another thread): `rowsReady(n)` waits until the first n rows are there and
// says false when they never will be, which gives an empty result. The
// exact encoder starts on the top rows as soon as they are there; every
// other choice waits for the whole picture first. The bytes are encodeVTF's.
std::vector<uint8_t> encodeVTFAsRowsArrive(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                                           int32_t height, bool normal, const ConvertOptions& options,
                                           const std::function<bool(int32_t)>& rowsReady);

// Rewrites the texture at vtfPath as DXT5 with the given alpha plane (width
// x height bytes, top row first) as its alpha channel; the colour blocks are
// kept. Only a file in exactly the layout convertBmp writes, of that size, is
// rewritten; anything else is refused with a message (caption " tesk ") and
// left untouched. Returns 0 when the file was rewritten, -1 otherwise. A
// size that is not accepted does nothing and shows nothing.
int addAlphaVTF(const std::string& vtfPath, int32_t width, int32_t height, const uint8_t* alpha,
                EncoderQuality quality = EncoderQuality::Fast);

// The memory core of addAlphaVTF: the file it writes, from the old file's
// bytes and the alpha plane, or nothing when the old file is refused (or the
// size is not accepted), with the reason in `why`.
std::optional<std::vector<uint8_t>> addAlphaVTFMemory(const uint8_t* old, size_t size, int32_t width,
                                                      int32_t height, const uint8_t* alpha,
                                                      std::string* why = nullptr,
                                                      EncoderQuality quality = EncoderQuality::Fast);

// What dropping an image onto a texture makes of it: the image read, its own
// alpha dropped, scaled to width x height when its size differs, and turned
// into its luminance plane. Nothing when the image can't be read, with the
// reason in `why`.
std::optional<std::vector<uint8_t>> alphaFromImage(const std::string& imagePath, int32_t width, int32_t height,
                                                   std::string* why = nullptr);

}  // namespace tesk
