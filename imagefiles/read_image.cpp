// readImage: picks the reader for a source image by its bytes. tesk's own
// BMP and TGA readers keep every file they take, RLE BMP and PSD files have
// readers of their own, and the decoder takes PNG, JPEG and GIF files and
// the BMP and TGA forms the own readers refuse.
#include "imagefiles/read_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "imagefiles/bmp.h"
#include "imagefiles/bmp_rle.h"
#include "imagefiles/image_decoder.h"
#include "imagefiles/row_feed.h"
#include "imagefiles/psd.h"
#include "imagefiles/read_reasons.h"
#include "imagefiles/tga.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tesk {
namespace {

const char* const kKindsRead = "tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images";

bool endsWithLowerBmp(const std::string& path) { return endsWith(path, ".bmp"); }

// Whether the decoder's alpha channel is one the file has, by its kind.
enum class AlphaRule {
  Decoded,    // PNG (alpha, grey and alpha, tRNS): as the decoder found it
  Bmp,        // bit fields with an alpha mask; in a 32-bit BI_RGB file, fourth bytes not all alike
  Tga,        // alpha bits in the descriptor, or 32-bit pixels whose fourth bytes are not all 0
  Gif,        // the transparent colour, when the first frame uses it
  Photoshop,  // read by tesk's own PSD reader (psd.h), not the decoder
};

struct Signature {
  const char* bytes;
  size_t size;
  const char* kind;
  bool decoded;  // false: a kind tesk does not read
  AlphaRule alpha;
};

// Files people drop, told by their signatures. None of these can start a
// TGA file (their second byte is no colour map type), so naming them never
// hides a TGA.
const Signature* signatureOf(const std::vector<uint8_t>& bytes) {
  static const Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", 8, "PNG image", true, AlphaRule::Decoded},
      {"\xFF\xD8\xFF", 3, "JPEG image", true, AlphaRule::Decoded},
      {"GIF87a", 6, "GIF image", true, AlphaRule::Gif},
      {"GIF89a", 6, "GIF image", true, AlphaRule::Gif},
      {"8BPS", 4, "Photoshop image", true, AlphaRule::Photoshop},
      {"II*\0", 4, "TIFF image", false, AlphaRule::Decoded},
      {"MM\0*", 4, "TIFF image", false, AlphaRule::Decoded},
      {"DDS ", 4, "DDS texture", false, AlphaRule::Decoded},
      {"VTF\0", 4, "VTF texture", false, AlphaRule::Decoded},
  };
  static const Signature kWebP = {"RIFF", 4, "WebP image", false, AlphaRule::Decoded};
  for (const Signature& s : kSignatures)
    if (bytes.size() >= s.size && std::memcmp(bytes.data(), s.bytes, s.size) == 0) return &s;
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return &kWebP;
  return nullptr;
}

// Whether the decoded picture's alpha channel is one the file has. Writers
// that leave a fourth byte unused (a TGA whose descriptor gives no alpha
// bits, a 32-bit BMP without bit fields) write zeros there; the decoder
// turns a BMP's zeros into 255.
bool keepsAlpha(AlphaRule rule, const std::vector<uint8_t>& bytes, const RgbImage& image) {
  auto anyBut = [&image](uint8_t value) {
    return std::any_of(image.alpha.begin(), image.alpha.end(), [value](uint8_t a) { return a != value; });
  };
  switch (rule) {
    case AlphaRule::Decoded:
      return true;
    case AlphaRule::Bmp: {
      if (bytes.size() < 70) return false;
      const uint32_t compression = readLE32(bytes.data() + 30);
      if (compression == 3) return readLE32(bytes.data() + 14) >= 56 && readLE32(bytes.data() + 66) != 0;
      return compression == 0 && readLE16(bytes.data() + 28) == 32 && anyBut(255);
    }
    case AlphaRule::Tga:
      return bytes.size() >= 18 && ((bytes[17] & 0x0F) != 0 || anyBut(0));
    case AlphaRule::Gif:
      return anyBut(255);
    case AlphaRule::Photoshop:
      return false;
  }
  return true;
}

// The decoder reads a 56-byte BMP information header's colour masks from
// past its end; as a 108-byte header, which holds them in the same place,
// it reads them where they are.
std::vector<uint8_t> widenV3BmpHeader(const std::vector<uint8_t>& bytes) {
  constexpr size_t kV3End = 14 + 56, kV4Extra = 108 - 56;
  std::vector<uint8_t> wide(bytes.begin(), bytes.begin() + kV3End);
  wide.resize(kV3End + kV4Extra, 0);
  wide.insert(wide.end(), bytes.begin() + kV3End, bytes.end());
  writeLE32(wide.data() + 14, 108);
  writeLE32(wide.data() + 10, readLE32(bytes.data() + 10) + static_cast<uint32_t>(kV4Extra));
  return wide;
}

// Hands the file to the decoder. `kind` names it in reasons; `refusal`,
// when not empty, is the reason a reader of tesk's own gave, which stands
// when the decoder can't read the file either.
int decode(const std::vector<uint8_t>& bytes, const std::string& kind, AlphaRule rule, const std::string& refusal,
           RgbImage& image, std::string* why) {
  const bool v3Bmp = rule == AlphaRule::Bmp && bytes.size() >= 70 && readLE32(bytes.data() + 14) == 56;
  std::vector<uint8_t> widened;
  if (v3Bmp) widened = widenV3BmpHeader(bytes);
  const std::vector<uint8_t>& source = v3Bmp ? widened : bytes;
  RgbImage decoded;
  int64_t width = 0, height = 0;
  std::string detail;
  switch (decodeImage(source.data(), source.size(), decoded, width, height, &detail)) {
    case DecodeResult::Decoded:
      break;
    case DecodeResult::TooLarge:
      setReason(why, imageTooLarge(kind, width, height));
      return 0;
    case DecodeResult::EndsEarly:
      setReason(why, "the file ends early (cut-off " + kind + ")");
      return 0;
    case DecodeResult::Failed:
      if (!detail.empty()) detail[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(detail[0])));
      setReason(why, refusal.empty() ? "broken " + kind + " (" + detail + ")" : refusal);
      return 0;
  }
  if (decoded.hasAlpha() && !keepsAlpha(rule, bytes, decoded)) std::vector<uint8_t>().swap(decoded.alpha);
  image = std::move(decoded);
  return 1;
}

// A refusal of tesk's own BMP reader that the decoder may overturn: a kind
// it does not read, or a pixel data size field of 0, which BMP allows for
// uncompressed pixels.
std::string decodableBmpKind(const std::string& refusal) {
  if (refusal == "the BMP's pixel data size field is 0") return "BMP";
  return unsupportedKind(refusal);
}

// TGA forms tesk's own reader refuses and the decoder would read wrongly:
// right-to-left and interleaved rows.
bool decodableTga(const std::vector<uint8_t>& bytes) { return bytes.size() >= 18 && (bytes[17] & 0xD0) == 0; }

}  // namespace

int readImageBytes(std::vector<uint8_t> bytes, const std::string& name, RgbImage& image, std::string* why) {
  if (bytes.empty()) {
    setReason(why, fileIsEmpty());
    return 0;
  }
  int32_t width = 0, height = 0;
  std::vector<uint8_t> alpha;
  std::optional<std::vector<uint8_t>> rgb;
  std::string refusal;
  // The signature decides before the name: a BMP called WALL.BMP is still a BMP.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    if (!bmpReaderTakes(bytes.data(), bytes.size(), name, &refusal)) {
      if (isRleBmp(bytes.data(), bytes.size())) return readRleBmp(bytes.data(), bytes.size(), image, why) ? 1 : 0;
      const std::string kind = decodableBmpKind(refusal);
      if (!kind.empty()) return decode(bytes, kind, AlphaRule::Bmp, refusal, image, why);
      setReason(why, refusal);
      return 0;
    }
    rgb = readBmpBytes(std::move(bytes), name, width, height, nullptr, nullptr, why);
  } else if (const Signature* signature = signatureOf(bytes)) {
    if (signature->alpha == AlphaRule::Photoshop) return readPsd(bytes.data(), bytes.size(), image, why) ? 1 : 0;
    if (signature->decoded) return decode(bytes, signature->kind, signature->alpha, "", image, why);
    setReason(why, std::string(signature->kind) + " is not supported (" + kKindsRead + ")");
    return 0;
  } else if (endsWithLowerBmp(name)) {
    setReason(why, "not a BMP file (it does not start with \"BM\")");
    return 0;
  } else if (!looksLikeTga(bytes.data(), bytes.size())) {
    setReason(why, std::string("not an image of a kind tesk reads (") + kKindsRead + ")");
    return 0;
  } else {
    if (!tgaReaderTakes(bytes.data(), bytes.size(), &refusal)) {
      const std::string kind = unsupportedKind(refusal);
      if (!kind.empty() && decodableTga(bytes)) return decode(bytes, kind, AlphaRule::Tga, refusal, image, why);
      setReason(why, refusal);
      return 0;
    }
    rgb = readTgaBytes(std::move(bytes), width, height, alpha, why);
  }
  if (!rgb) return 0;
  image.width = width;
  image.height = height;
  image.rgb = std::move(*rgb);
  image.alpha = std::move(alpha);
  return 1;
}

int readImage(const std::string& path, RgbImage& image, std::string* why) {
  FileError error;
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, std::max(kBmpMaxFileSize, kTgaMaxFileSize), &error);
  if (!bytes) {
    setReason(why, describeFileError(error));
    return 0;
  }
  return readImageBytes(std::move(*bytes), path, image, why);
}

int readImageAhead(const std::string& path, RgbImage& image, std::unique_ptr<RowFeed>& feed, std::string* why) {
  feed.reset();
  FileError error;
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, std::max(kBmpMaxFileSize, kTgaMaxFileSize), &error);
  if (!bytes) {
    setReason(why, describeFileError(error));
    return 0;
  }
  // Small pictures are read at once: a thread is not worth it.
  constexpr size_t kAheadSmallest = size_t{64} << 10;
  if (bytes->size() >= kAheadSmallest) {
    feed = startDecodeAhead(bytes->data(), bytes->size(), image);
    if (feed) return 1;
  }
  return readImageBytes(std::move(*bytes), path, image, why);
}

}  // namespace tesk
