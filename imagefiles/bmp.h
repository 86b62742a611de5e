// BMP files: 8-bit (palette) and 24-bit uncompressed with a 40-byte information
// header are read; 24-bit files are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// Reads a BMP file and returns its colour plane (red, green, blue, top row
// first), or nothing when the file is missing, of a refused kind or broken.
// width and height are set on success only. For an 8-bit file the palette as
// stored (colours used * 4 bytes) and the raw pixel block (with row padding)
// are handed out through the optional outputs; for a 24-bit file they are left
// alone. Widths and heights of 0 or below, pixel blocks smaller than the rows
// they must hold and palette indices past the palette are refused. Files of
// another bit depth print three diagnostic lines to standard output.
std::optional<std::vector<uint8_t>> readBmp(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>* palette = nullptr,
                                            std::vector<uint8_t>* indices = nullptr);

// The same over bytes in memory; `name` stands for the path in diagnostics.
std::optional<std::vector<uint8_t>> readBmpMemory(const uint8_t* data, size_t size, const std::string& name,
                                                  int32_t& width, int32_t& height,
                                                  std::vector<uint8_t>* palette = nullptr,
                                                  std::vector<uint8_t>* indices = nullptr);

// Writes the top-row-first RGB plane as a 24-bit bottom-up BMP file (through a
// temporary file beside it). Returns false, leaving any existing file as it
// was, when the size is not positive or the file cannot be written.
bool writeBmp(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb);

// The complete file writeBmp writes, or nothing for a size it refuses.
std::optional<std::vector<uint8_t>> encodeBmp(int32_t width, int32_t height, const uint8_t* rgb);

}  // namespace tesk
