// TGA files: uncompressed true-colour, bottom-left origin, 24-bit or 32-bit
// with 8 alpha bits. Every other TGA kind is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// The largest TGA file read: 512 MB, a 32-bit picture of more than 11000 x
// 11000 pixels, far past the 2048 x 2048 a texture can have.
constexpr uint64_t kTgaMaxFileSize = uint64_t{512} << 20;

// Reads a TGA file and returns its colour plane (red, green, blue, top row
// first), or nothing for a missing, refused or truncated file. On success
// width and height are set and alpha receives the alpha plane of a 32-bit file
// (it is cleared for a 24-bit file); on failure all of them are untouched and
// `why`, when given, receives the cause in a few words ("RLE-compressed TGA is
// not supported", "the file ends early (30 of 48 bytes)").
std::optional<std::vector<uint8_t>> readTga(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>& alpha, std::string* why = nullptr);

// The reader itself, over a whole file's bytes, which it takes over: the
// colour plane is made inside their own buffer, so a large image is never
// held twice.
std::optional<std::vector<uint8_t>> readTgaBytes(std::vector<uint8_t> bytes, int32_t& width, int32_t& height,
                                                 std::vector<uint8_t>& alpha, std::string* why = nullptr);

// The same over bytes the caller keeps (a copy goes to readTgaBytes).
std::optional<std::vector<uint8_t>> readTgaMemory(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                                                  std::vector<uint8_t>& alpha, std::string* why = nullptr);

// Whether readTgaBytes takes the file's header (the checks it makes before
// reading a pixel); when it doesn't, `why` receives its reason.
bool tgaReaderTakes(const uint8_t* data, size_t size, std::string* why);

// Whether the bytes can be the start of a TGA file at all: a colour map type
// of 0 or 1 and an image type TGA defines. TGA has no signature; this tells a
// TGA the reader refuses from bytes of another kind.
bool looksLikeTga(const uint8_t* data, size_t size);

// Writes a 32-bit file when an alpha plane is given, else a 24-bit one
// (through a temporary file beside it). Returns false, leaving any existing
// file as it was, for sizes outside 1 to 65535 or a file that can't be written.
bool writeTga(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha);

std::optional<std::vector<uint8_t>> encodeTga(int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha);

}  // namespace tesk
