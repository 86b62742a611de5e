// stb's decoders over bytes in memory, read through callbacks so that a
// decoder reaching for bytes past the end of the file is seen: stb itself
// reads zeros there and would hand a cut-off file back as a whole picture.
// A large baseline JPEG can also be decoded a band of rows at a time on a
// thread of its own (startDecodeAhead).
#include "imagefiles/image_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "imagefiles/png_chunks.h"
#include "imagefiles/png_read.h"
#include "imagefiles/scratch.h"

// Only the kinds tesk takes: no HDR, Softimage PIC or PNM, no stdio (the
// bytes are read by tesk), and nothing of stb visible outside this file.
// PSD files have a reader of their own (psd.h): stb's takes the white out of
// half-transparent pixels with float-to-byte casts that overflow.
#define STBI_NO_STDIO
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_FAILURE_USERMSG
// Its large buffers come from the scratch blocks.
namespace tesk {
namespace {
void* decoderAllocate(size_t size);
}  // namespace
}  // namespace tesk
#define STBI_MALLOC(size) ::tesk::decoderAllocate(size)
#define STBI_REALLOC(block, size) ::tesk::scratchReallocate(block, size)
#define STBI_FREE(block) ::tesk::scratchRelease(block)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tesk {
namespace {

// A JPEG whose scan breaks off or ends early leaves blocks the decoder never
// writes, in buffers it does not clear: while a JPEG is decoded, every
// buffer starts cleared, so such a picture's missing part is black-green
// every time rather than whatever the memory held before.
thread_local bool clearAllocations = false;

struct ClearingAllocations {
  ClearingAllocations() { clearAllocations = true; }
  ~ClearingAllocations() { clearAllocations = false; }
  ClearingAllocations(const ClearingAllocations&) = delete;
  ClearingAllocations& operator=(const ClearingAllocations&) = delete;
};

void* decoderAllocate(size_t size) {
  void* block = scratchAllocate(size);
  if (block && clearAllocations) std::memset(block, 0, size);
  return block;
}

// The file's bytes as stb's callbacks read them.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool pastEnd = false;  // a read found no byte left: the file is cut off

  Source(const uint8_t* d, size_t s) : data(d), size(s) {}
};

int readBytes(void* user, char* out, int wanted) {
  Source& s = *static_cast<Source*>(user);
  const size_t count = wanted > 0 ? std::min(s.size - s.pos, static_cast<size_t>(wanted)) : 0;
  if (wanted > 0 && count == 0) s.pastEnd = true;
  std::memcpy(out, s.data + s.pos, count);
  s.pos += count;
  return static_cast<int>(count);
}

// Skipping past the end reads nothing (a BMP's last row may lack its
// padding), so it does not count as a cut-off file.
void skipBytes(void* user, int n) {
  Source& s = *static_cast<Source*>(user);
  if (n < 0)
    s.pos -= std::min(s.pos, static_cast<size_t>(-static_cast<int64_t>(n)));
  else
    s.pos += std::min(s.size - s.pos, static_cast<size_t>(n));
}

int atEnd(void* user) {
  const Source& s = *static_cast<Source*>(user);
  return s.pos >= s.size;
}

const stbi_io_callbacks kCallbacks = {readBytes, skipBytes, atEnd};

DecodeResult fail(std::string* detail, const Source& source) {
  if (source.pastEnd) return DecodeResult::EndsEarly;
  if (detail) {
    const char* reason = stbi_failure_reason();
    *detail = reason ? reason : "unknown error";
  }
  return DecodeResult::Failed;
}

uint8_t eightBits(uint16_t v) { return static_cast<uint8_t>((uint32_t{v} * 255 + 32767) / 65535); }

// The decoder's pixels (RGB, or RGBA when the file may hold alpha) into the
// image's planes.
template <typename Channel, typename Narrow>
bool splitPlanes(const Channel* pixels, int stride, size_t count, bool alpha, RgbImage& out, Narrow narrow) {
  try {
    out.rgb.resize(count * 3);
    out.alpha.resize(alpha ? count : 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (sizeof(Channel) == 1 && !alpha && count > 0) {
    // Four bytes at a time, each copy's fourth byte rewritten by the next.
    uint8_t* rgb = out.rgb.data();
    if (stride == 3) {
      std::memcpy(rgb, pixels, count * 3);
    } else {
      for (size_t i = 0; i + 1 < count; ++i) std::memcpy(rgb + i * 3, pixels + i * 4, 4);
      std::memcpy(rgb + (count - 1) * 3, pixels + (count - 1) * 4, 3);
    }
    return true;
  }
  uint8_t* rgb = out.rgb.data();
  for (size_t i = 0; i < count; ++i, pixels += stride, rgb += 3) {
    rgb[0] = narrow(pixels[0]);
    rgb[1] = narrow(pixels[1]);
    rgb[2] = narrow(pixels[2]);
    if (alpha) out.alpha[i] = narrow(pixels[3]);
  }
  return true;
}

uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t{p[1]} << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return le16(p + 2) << 16 | le16(p); }

bool tooLarge(int64_t width, int64_t height) {
  return width > kDecodedMaxSide || height > kDecodedMaxSide || width * height > kDecodedMaxPixels;
}

// The picture's size as the header of a PNG, GIF, BMP or JPEG file
// gives it. The decoder refuses a size past its own limits without saying
// which size that was, and for a JPEG only after its tables are read.
bool declaredSize(const uint8_t* d, size_t n, int64_t& width, int64_t& height) {
  if (n >= 24 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
    width = be32(d + 16);
    height = be32(d + 20);
    return true;
  }
  if (n >= 10 && std::memcmp(d, "GIF8", 4) == 0) {
    width = le16(d + 6);
    height = le16(d + 8);
    return true;
  }
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    const bool os2 = le32(d + 14) == 12;
    width = os2 ? int64_t{le16(d + 18)} : int64_t{static_cast<int32_t>(le32(d + 18))};
    height = os2 ? int64_t{le16(d + 20)} : int64_t{static_cast<int32_t>(le32(d + 22))};
    if (height < 0) height = -height;
    return true;
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // The markers up to the first frame header (SOF0 to SOF15 but for the
    // table markers C4, C8 and CC), each with its length but the bare ones.
    size_t at = 2;
    while (at + 4 <= n && d[at] == 0xFF) {
      const uint8_t marker = d[at + 1];
      if (marker == 0xFF) {
        ++at;
      } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
        at += 2;
      } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        if (at + 9 > n) return false;
        height = be16(d + at + 5);
        width = be16(d + at + 7);
        return true;
      } else if (marker == 0xDA || marker == 0xD9) {
        return false;
      } else {
        at += 2 + be16(d + at + 2);
      }
    }
  }
  return false;
}

// Whether every Huffman table a JPEG can define holds at most 256 codes.
// This decoder writes a table of more past its arrays. Which FF C4 marks a
// table depends on how the decoder walks the scans, so every one of them is
// checked as the decoder would read it: the segment's length, then tables
// of a class-and-slot byte, 16 counts and the codes.
bool jpegTablesFit(const uint8_t* d, size_t n) {
  for (size_t at = 0; at + 4 <= n; ++at) {
    if (d[at] != 0xFF || d[at + 1] != 0xC4) continue;
    // The decoder reads a whole table header whenever the segment has a
    // byte left, even past the segment's or the file's end (as zeros).
    const size_t end = std::min(n, at + 2 + be16(d + at + 2));
    size_t table = at + 4;
    while (table < end) {
      const uint8_t slot = d[table];
      if ((slot >> 4) > 1 || (slot & 15) > 3) break;  // the decoder refuses the file here
      size_t codes = 0;
      for (size_t i = table + 1; i <= table + 16 && i < n; ++i) codes += d[i];
      if (codes > 256) return false;
      table += 17 + codes;
    }
  }
  return true;
}

// A JPEG with tables of every slot defined before its own: four
// quantization tables of ones and eight Huffman tables of one code each.
// The decoder leaves the tables a file never defines as whatever its memory
// held, and a scan that uses one reads past the table's arrays; the file's
// own tables, coming later, replace these.
std::vector<uint8_t> withDefaultTables(const uint8_t* d, size_t n) {
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xDB, 0x01, 0x06};  // 2 + 4 * 65 bytes of DQT
  for (uint8_t slot = 0; slot < 4; ++slot) {
    out.push_back(slot);
    out.insert(out.end(), 64, 1);
  }
  const uint8_t dht[] = {0xFF, 0xC4, 0x00, 0x92};  // 2 + 8 * 18 bytes
  out.insert(out.end(), std::begin(dht), std::end(dht));
  for (uint8_t slot : {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13}) {
    out.push_back(slot);
    out.push_back(1);  // one code of one bit
    out.insert(out.end(), 15, 0);
    out.push_back(0);  // for symbol 0: no DC difference, or end of block
  }
  out.insert(out.end(), d + 2, d + n);
  return out;
}

// Whether every chunk of a PNG up to its IEND lies inside the file. The
// decoder makes room for an IDAT chunk's length before reading it, so a
// length past the end would cost up to 2 GB for a few bytes.
bool pngChunksFit(const uint8_t* d, size_t n) {
  for (PngChunkWalk walk(d, n); walk.next();) {
    if (!walk.fits()) return false;
    if (walk.is("IEND")) return true;
  }
  return true;
}

// Whether a PNG has an IDAT chunk of no bytes. The decoder copies a chunk's
// bytes to the end of the data gathered so far, and before any is gathered
// that is a null pointer: even for no bytes, that copy is undefined. Such a
// chunk holds nothing, so the file is decoded without it.
bool hasEmptyIdat(const uint8_t* d, size_t n) {
  for (PngChunkWalk walk(d, n); walk.next();) {
    if (walk.length() == 0 && walk.is("IDAT")) return true;
    if (!walk.fits()) return false;
  }
  return false;
}

std::vector<uint8_t> withoutEmptyIdat(const uint8_t* d, size_t n) {
  std::vector<uint8_t> out(d, d + 8);
  size_t done = 8;
  for (PngChunkWalk walk(d, n); walk.next(); done = walk.end())
    if (walk.length() != 0 || !walk.is("IDAT")) out.insert(out.end(), d + walk.at(), d + walk.end());
  out.insert(out.end(), d + done, d + n);
  return out;
}

// Whether the file can hold no alpha at all, so the decoder need not make
// an alpha channel only to have it dropped: a PNG of grey, RGB or palette
// colours with no tRNS chunk before its IEND. (A JPEG has none either, but
// the decoder's fast colour conversion writes four bytes a pixel.)
bool surelyOpaque(const uint8_t* d, size_t n) {
  if (n < 33 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  const uint8_t colour = d[25];
  if (colour != 0 && colour != 2 && colour != 3) return false;
  for (PngChunkWalk walk(d, n); walk.next();) {
    if (walk.is("tRNS")) return false;
    if (walk.is("IEND")) return true;
    if (!walk.fits()) return false;
  }
  return false;
}

// The fewest bytes a file of the kind must have to hold `pixels` pixels,
// with room to spare over what the format can pack: a PNG's deflate stream
// inflates at most 1032 times over and a 1-bit row packs 8 pixels a byte; a
// GIF's 12-bit codes name strings of at most 4096 pixels; a JPEG needs a bit
// for each 8x8 block's DC difference; an RLE TGA packet of 2 bytes covers
// 128 grey pixels. A smaller file is cut off, and refusing it before the
// decoder allocates the whole picture keeps a few bytes from taking
// hundreds of megabytes.
uint64_t fewestBytes(const uint8_t* d, size_t n, uint64_t pixels) {
  if (n >= 8 && std::memcmp(d, "\x89PNG", 4) == 0) return pixels / (8 * 1032 * 2);
  if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0) return pixels / (4096 * 2);
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return pixels / (512 * 2);
  return pixels / (64 * 2);
}

// The checks before any pixel is decoded: the file's size, the picture's
// size against tesk's limits and the file's against what that size needs,
// and the flaws the decoder does not survive. Decoded means all is well;
// `width`, `height` and `channels` are then the header's.
DecodeResult checkBeforeDecoding(const uint8_t* data, size_t size, int& width, int& height, int& channels,
                                 int64_t& headerWidth, int64_t& headerHeight, std::string* detail) {
  if (size > static_cast<size_t>(INT_MAX)) {
    if (detail) *detail = "the file is too large for the decoder";
    return DecodeResult::Failed;
  }
  headerWidth = headerHeight = 0;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8 && !jpegTablesFit(data, size)) {
    if (detail) *detail = "a Huffman table of more than 256 codes";
    return DecodeResult::Failed;
  }
  int64_t declaredWidth = 0, declaredHeight = 0;
  if (declaredSize(data, size, declaredWidth, declaredHeight) && tooLarge(declaredWidth, declaredHeight)) {
    headerWidth = declaredWidth;
    headerHeight = declaredHeight;
    return DecodeResult::TooLarge;
  }
  Source header(data, size);
  if (!stbi_info_from_callbacks(&kCallbacks, &header, &width, &height, &channels)) {
    // The decoder's own size limits lie past tesk's, so a header it calls
    // too large is one tesk refuses too; only its size is not known then.
    const char* reason = stbi_failure_reason();
    if (!header.pastEnd && reason &&
        (std::strcmp(reason, "Very large image (corrupt?)") == 0 || std::strcmp(reason, "Image too large to decode") == 0))
      return DecodeResult::TooLarge;
    return fail(detail, header);
  }
  if (header.pastEnd) return DecodeResult::EndsEarly;
  // The header of a BMP stored top-down gives its height as stored, below 0.
  if (height < 0 && height != INT_MIN) height = -height;
  if (width <= 0 || height <= 0) {
    if (detail) *detail = "the picture's size is " + std::to_string(width) + "x" + std::to_string(height);
    return DecodeResult::Failed;
  }
  if (tooLarge(width, height)) {
    headerWidth = width;
    headerHeight = height;
    return DecodeResult::TooLarge;
  }

  if (size < fewestBytes(data, size, static_cast<uint64_t>(width) * static_cast<uint64_t>(height)))
    return DecodeResult::EndsEarly;
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0 && !pngChunksFit(data, size)) return DecodeResult::EndsEarly;
  return DecodeResult::Decoded;
}

// Whether a JPEG's rows can come out while its scan is decoded: a baseline
// or extended Huffman frame of one or three components whose first scan
// holds them all. (A progressive file gives no row before its last scan.)
bool jpegStreams(const uint8_t* d, size_t n) {
  int components = 0;
  for (size_t at = 2; at + 4 <= n && d[at] == 0xFF;) {
    const uint8_t marker = d[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (marker == 0xC0 || marker == 0xC1) {
      if (components != 0 || at + 10 > n) return false;
      components = d[at + 9];
      if (components != 1 && components != 3) return false;
    } else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) {
      return false;
    } else if (marker == 0xDA) {
      return at + 5 <= n && components != 0 && d[at + 4] == components;
    } else if (marker == 0xD9) {
      return false;
    }
    at += 2 + be16(d + at + 2);
  }
  return false;
}

// A JPEG decoded with its rows converted to RGB a band at a time while the
// scan goes on. The decoder reaches its inverse DCT through a pointer in
// its state; the kernel put there counts the blocks, and each time a row of
// MCUs is complete the output rows above it (whose upsampling may read the
// first component row of the next) are converted and told. The conversion
// takes the decoder's own upsampling and colour kernels, row after row as
// its whole-picture conversion does, so the pixels are the same.
class JpegRows {
 public:
  JpegRows(std::vector<uint8_t> file, uint8_t* rgb) : file_(std::move(file)), rgb_(rgb) {}
  bool decode(const std::function<void(int32_t)>& rowsDone);

 private:
  struct Component {
    resample_row_func resample = nullptr;
    stbi_uc* thisRow = nullptr;  // the component's rows around the output row
    stbi_uc* nextRow = nullptr;
    int hs = 1, vs = 1, wide = 0, step = 0, row = 0;
    std::vector<stbi_uc> line;
  };
  static void countingIdct(stbi_uc* out, int stride, short data[64]);
  bool prepareConversion();
  void convertTo(int32_t y1);

  static thread_local JpegRows* current_;
  std::vector<uint8_t> file_;
  uint8_t* rgb_;
  stbi__jpeg* z_ = nullptr;
  void (*idct_)(stbi_uc*, int, short*) = nullptr;
  const std::function<void(int32_t)>* rowsDone_ = nullptr;
  Component components_[3];
  std::vector<uint8_t> quad_;  // one row of four-byte pixels
  int64_t blocks_ = 0, blocksPerBand_ = 0, bandsExpected_ = 0;
  int32_t bandRows_ = 0, converted_ = 0;
  bool started_ = false, streaming_ = false, prepared_ = false, overrun_ = false;
};

thread_local JpegRows* JpegRows::current_ = nullptr;

bool JpegRows::prepareConversion() {
  const int n = z_->s->img_n;
  if (n != 1 && n != 3) return false;
  const int width = static_cast<int>(z_->s->img_x);
  try {
    quad_.resize(static_cast<size_t>(width) * 4);
    for (int k = 0; k < n; ++k) {
      Component& c = components_[k];
      c.hs = z_->img_h_max / z_->img_comp[k].h;
      c.vs = z_->img_v_max / z_->img_comp[k].v;
      c.step = c.vs >> 1;
      c.wide = (width + c.hs - 1) / c.hs;
      c.row = 0;
      c.thisRow = c.nextRow = z_->img_comp[k].data;
      c.line.resize(static_cast<size_t>(width) + 3);
      if (c.hs == 1 && c.vs == 1) c.resample = resample_row_1;
      else if (c.hs == 1 && c.vs == 2) c.resample = stbi__resample_row_v_2;
      else if (c.hs == 2 && c.vs == 1) c.resample = stbi__resample_row_h_2;
      else if (c.hs == 2 && c.vs == 2) c.resample = z_->resample_row_hv_2_kernel;
      else c.resample = stbi__resample_row_generic;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  prepared_ = true;
  return true;
}

void JpegRows::convertTo(int32_t y1) {
  const int n = z_->s->img_n;
  const size_t width = z_->s->img_x;
  const bool plain = n == 3 && (z_->rgb == 3 || (z_->app14_color_transform == 0 && !z_->jfif));
  for (; converted_ < y1; ++converted_) {
    stbi_uc* rows[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < n; ++k) {
      Component& c = components_[k];
      // From the middle of a step on, the output row lies in the upper half
      // of the next row's span: that row is the near one and this row the
      // far one. Before it, in the lower half of this row's span, the other
      // way round.
      const bool pastMiddle = c.step >= (c.vs >> 1);
      rows[k] = c.resample(c.line.data(), pastMiddle ? c.nextRow : c.thisRow, pastMiddle ? c.thisRow : c.nextRow,
                           c.wide, c.hs);
      if (++c.step >= c.vs) {
        c.step = 0;
        c.thisRow = c.nextRow;
        if (++c.row < z_->img_comp[k].y) c.nextRow += z_->img_comp[k].w2;
      }
    }
    uint8_t* out = rgb_ + static_cast<size_t>(converted_) * width * 3;
    if (n == 1) {
      for (size_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = rows[0][x];
      continue;
    }
    if (plain) {
      for (size_t x = 0; x < width; ++x, out += 3) {
        out[0] = rows[0][x];
        out[1] = rows[1][x];
        out[2] = rows[2][x];
      }
      continue;
    }
    // The fast colour conversion writes four bytes a pixel.
    z_->YCbCr_to_RGB_kernel(quad_.data(), rows[0], rows[1], rows[2], static_cast<int>(width), 4);
    const uint8_t* q = quad_.data();
    for (size_t x = 0; x + 1 < width; ++x) std::memcpy(out + x * 3, q + x * 4, 4);
    std::memcpy(out + (width - 1) * 3, q + (width - 1) * 4, 3);
  }
}

void JpegRows::countingIdct(stbi_uc* out, int stride, short data[64]) {
  JpegRows& self = *current_;
  self.idct_(out, stride, data);
  stbi__jpeg* z = self.z_;
  if (!self.started_) {
    // The first block of the first scan: the frame and the scan are known.
    self.started_ = true;
    const int n = z->s->img_n;
    if (!z->progressive && z->scan_n == n && (n == 1 || n == 3) && self.prepareConversion()) {
      self.streaming_ = true;
      if (n == 1) {
        // One component is scanned a block row at a time.
        self.blocksPerBand_ = (z->img_comp[0].x + 7) >> 3;
        self.bandRows_ = 8;
        self.bandsExpected_ = (z->img_comp[0].y + 7) >> 3;
      } else {
        int64_t perMcu = 0;
        for (int k = 0; k < n; ++k) perMcu += int64_t{z->img_comp[k].h} * z->img_comp[k].v;
        self.blocksPerBand_ = perMcu * z->img_mcu_x;
        self.bandRows_ = 8 * z->img_v_max;
        self.bandsExpected_ = z->img_mcu_y;
      }
    }
  }
  if (!self.streaming_ || self.overrun_) return;
  // Every scan starts with the first block of its first component: after
  // the first block, that is a second scan, which rewrites rows already told.
  const bool scanStart = out == z->img_comp[z->order[0]].data;
  if ((self.blocks_ > 0 && scanStart) || ++self.blocks_ > self.blocksPerBand_ * self.bandsExpected_) {
    self.overrun_ = true;
    return;
  }
  if (self.blocks_ % self.blocksPerBand_ != 0) return;
  const int64_t bands = self.blocks_ / self.blocksPerBand_;
  const int64_t safe = (bands - 1) * self.bandRows_;
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(safe, z->s->img_y));
  if (y1 > self.converted_) {
    self.convertTo(y1);
    (*self.rowsDone_)(y1);
  }
}

bool JpegRows::decode(const std::function<void(int32_t)>& rowsDone) {
  rowsDone_ = &rowsDone;
  Source source(file_.data(), file_.size());
  stbi__context context;
  stbi__start_callbacks(&context, const_cast<stbi_io_callbacks*>(&kCallbacks), &source);
  const ClearingAllocations cleared;
  z_ = static_cast<stbi__jpeg*>(stbi__malloc(sizeof(stbi__jpeg)));
  if (!z_) return false;
  std::memset(z_, 0, sizeof(stbi__jpeg));
  z_->s = &context;
  stbi__setup_jpeg(z_);
  idct_ = z_->idct_block_kernel;
  z_->idct_block_kernel = countingIdct;
  context.img_n = 0;  // nothing to free yet
  current_ = this;
  bool whole = stbi__decode_jpeg_image(z_) && !source.pastEnd && !overrun_;
  current_ = nullptr;
  if (whole && (prepared_ || prepareConversion())) {
    convertTo(static_cast<int32_t>(z_->s->img_y));
    rowsDone(static_cast<int32_t>(z_->s->img_y));
  } else {
    whole = false;
  }
  stbi__cleanup_jpeg(z_);
  STBI_FREE(z_);
  z_ = nullptr;
  return whole;
}

}  // namespace

DecodeResult decodeImage(const uint8_t* data, size_t size, RgbImage& image, int64_t& headerWidth, int64_t& headerHeight,
                         std::string* detail) {
  int width = 0, height = 0, channels = 0;
  const DecodeResult checked = checkBeforeDecoding(data, size, width, height, channels, headerWidth, headerHeight, detail);
  if (checked != DecodeResult::Decoded) return checked;
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0 && readPngDirect(data, size, image)) return DecodeResult::Decoded;
  std::vector<uint8_t> mended;
  const bool isJpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
  const bool emptyIdat = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0 && hasEmptyIdat(data, size);
  if (isJpeg || emptyIdat) {
    try {
      mended = isJpeg ? withDefaultTables(data, size) : withoutEmptyIdat(data, size);
    } catch (const std::bad_alloc&) {
      if (detail) *detail = "not enough memory for the file";
      return DecodeResult::Failed;
    }
    data = mended.data();
    size = mended.size();
  }
  Source probe(data, size);
  const bool wide = stbi_is_16_bit_from_callbacks(&kCallbacks, &probe) != 0;
  Source source(data, size);
  int w = 0, h = 0;
  const int stride = surelyOpaque(data, size) ? 3 : 4;
  std::optional<ClearingAllocations> cleared;
  if (isJpeg) cleared.emplace();
  void* pixels = wide ? static_cast<void*>(stbi_load_16_from_callbacks(&kCallbacks, &source, &w, &h, &channels, stride))
                      : static_cast<void*>(stbi_load_from_callbacks(&kCallbacks, &source, &w, &h, &channels, stride));
  if (!pixels) return fail(detail, source);
  // Whatever the decoder made of a cut-off file, the picture is not whole.
  if (source.pastEnd || w != width || h != height) {
    stbi_image_free(pixels);
    if (source.pastEnd) return DecodeResult::EndsEarly;
    if (detail) *detail = "the header's size and the decoded picture's differ";
    return DecodeResult::Failed;
  }
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  const bool alpha = stride == 4 && (channels == 2 || channels == 4);
  RgbImage decoded;
  decoded.width = w;
  decoded.height = h;
  const bool split =
      wide ? splitPlanes(static_cast<const uint16_t*>(pixels), stride, count, alpha, decoded, eightBits)
           : splitPlanes(static_cast<const uint8_t*>(pixels), stride, count, alpha, decoded, [](uint8_t v) { return v; });
  stbi_image_free(pixels);
  if (!split) {
    if (detail) *detail = "not enough memory for a " + std::to_string(w) + "x" + std::to_string(h) + " image";
    return DecodeResult::Failed;
  }
  image = std::move(decoded);
  return DecodeResult::Decoded;
}

std::unique_ptr<RowFeed> startDecodeAhead(const uint8_t* data, size_t size, RgbImage& image) {
  int width = 0, height = 0, channels = 0;
  int64_t headerWidth = 0, headerHeight = 0;
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
  const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
  if ((!png && !jpeg) ||
      checkBeforeDecoding(data, size, width, height, channels, headerWidth, headerHeight, nullptr) !=
          DecodeResult::Decoded)
    return nullptr;
  if (png) return startPngDirect(data, size, image);
  if (!jpegStreams(data, size)) return nullptr;
  RgbImage planes;
  std::shared_ptr<JpegRows> rows;
  try {
    planes.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    rows = std::make_shared<JpegRows>(withDefaultTables(data, size), planes.rgb.data());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  planes.width = width;
  planes.height = height;
  std::unique_ptr<RowFeed> feed =
      RowFeed::start([rows](const std::function<void(int32_t)>& rowsDone) { return rows->decode(rowsDone); });
  if (feed) image = std::move(planes);
  return feed;
}

}  // namespace tesk
