// BMP files: 8-bit (palette) and 24-bit uncompressed pictures with a 40-, 108-
// or 124-byte information header are read; 24-bit files are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// The largest BMP file read: 512 MB, a 24-bit picture of more than 13000 x
// 13000 pixels, far past the 2048 x 2048 a texture can have, and little
// enough that the plane made from it (three times that for an 8-bit file)
// still fits in memory.
constexpr uint64_t kBmpMaxFileSize = uint64_t{512} << 20;

// Reads a BMP file and returns its colour plane (red, green, blue, top row
// first), or nothing when the file is missing, of a refused kind or broken.
// width and height are set on success only. For an 8-bit file the palette as
// stored (colours used * 4 bytes) and the raw pixel block (pixel block size
// bytes, with row padding) are handed out through the optional outputs; for a
// 24-bit file they are left alone. The pixels are taken from the offset the
// file header gives, the palette from right after the information header.
// Widths of 0 or below, heights of 0, top-down files, offsets inside the
// headers or palette or past the end, pixel blocks smaller than the rows they
// must hold and palette indices past the palette are refused. On failure
// `why`, when given, receives the cause in a few words ("4-bit BMP is not
// supported", "the file ends early (100 of 24630 bytes)"). Files of another
// bit depth send three diagnostic lines to the trace.
std::optional<std::vector<uint8_t>> readBmp(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>* palette = nullptr,
                                            std::vector<uint8_t>* indices = nullptr, std::string* why = nullptr);

// The reader itself, over a whole file's bytes, which it takes over: a 24-bit
// picture is turned into its plane inside their own buffer, so a large image
// is never held twice. `name` stands for the path in diagnostics.
std::optional<std::vector<uint8_t>> readBmpBytes(std::vector<uint8_t> bytes, const std::string& name, int32_t& width,
                                                 int32_t& height, std::vector<uint8_t>* palette = nullptr,
                                                 std::vector<uint8_t>* indices = nullptr, std::string* why = nullptr);

// The same over bytes the caller keeps (a copy goes to readBmpBytes).
std::optional<std::vector<uint8_t>> readBmpMemory(const uint8_t* data, size_t size, const std::string& name,
                                                  int32_t& width, int32_t& height,
                                                  std::vector<uint8_t>* palette = nullptr,
                                                  std::vector<uint8_t>* indices = nullptr, std::string* why = nullptr);

// Whether readBmpBytes takes the file's headers (the checks it makes before
// reading a pixel); when it doesn't, `why` receives its reason.
bool bmpReaderTakes(const uint8_t* data, size_t size, const std::string& name, std::string* why);

// Writes the top-row-first RGB plane as a 24-bit bottom-up BMP file (through a
// temporary file beside it). Returns false, leaving any existing file as it
// was, when the size is not positive or the file cannot be written.
bool writeBmp(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb);

// The complete file writeBmp writes, or nothing for a size it refuses.
std::optional<std::vector<uint8_t>> encodeBmp(int32_t width, int32_t height, const uint8_t* rgb);

}  // namespace tesk
