// TGA files: uncompressed true-colour, bottom-left origin, 24-bit or 32-bit
// with 8 alpha bits. Every other TGA kind is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// Reads a TGA file and returns its colour plane (red, green, blue, top row
// first), or nothing for a missing, refused or truncated file. On success
// width and height are set and alpha receives the alpha plane of a 32-bit file
// (it is cleared for a 24-bit file); on failure all outputs are untouched.
std::optional<std::vector<uint8_t>> readTga(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>& alpha);

std::optional<std::vector<uint8_t>> readTgaMemory(const uint8_t* data, size_t size, int32_t& width,
                                                  int32_t& height, std::vector<uint8_t>& alpha);

// Writes a 32-bit file when an alpha plane is given, else a 24-bit one
// (through a temporary file beside it). Returns false, leaving any existing
// file as it was, for sizes outside 1 to 65535 or a file that can't be written.
bool writeTga(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha);

std::optional<std::vector<uint8_t>> encodeTga(int32_t width, int32_t height, const uint8_t* rgb,
                                              const uint8_t* alpha);

}  // namespace tesk
