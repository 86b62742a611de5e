// The view windows' portable rules: level places in the atlas, the BGRX rows
// of a level, zoom sizes, wheel steps, the status text and save names.
#include "viewer/view_levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace tesk {

// Level 0 sits at the top left at full size, and every smaller level sits in one column at x =
// width, each side halved by a shift and kept at least 1, until both sides reach 0. For example,
// 8x4 gives 8x4, 4x2, 2x1 and 1x1, and the column then takes the 1x1 at y 1, the 2x1 at y 2 and
// the 4x2 at y 3.
std::vector<LevelPlace> viewLevelPlaces(int32_t width, int32_t height) {
  std::vector<LevelPlace> places;
  if (width <= 0 || height <= 0) return places;
  places.push_back({0, 0, width, height});
  // The bound of 31 keeps the shift below the width of int32_t, and kMaxViewLevels caps how many
  // levels are placed.
  for (int f = 1; f < kMaxViewLevels && f < 31; ++f) {
    int32_t w = width >> f, h = height >> f;
    if (w == 0 && h == 0) break;
    places.push_back({width, 0, w ? w : 1, h ? h : 1});
  }
  // The column holds the smallest level from row 1, each larger one below.
  int32_t row = 1;
  // Walks from the last, smallest level down to index 1, so level 0 keeps y 0 and each larger
  // level starts where the one before ended.
  for (size_t f = places.size(); f-- > 1;) {
    places[f].y = row;
    row += places[f].height;
  }
  return places;
}

size_t levelBgrxBytes(const LevelPlace& place) {
  if (place.width <= 0 || place.height <= 0) return 0;
  return static_cast<size_t>(place.width) * static_cast<size_t>(place.height) * 4;
}

// Copies one level from the colour plane (part 0) or from the alpha plane (part 1), which is
// stacked `rows` rows below the colour plane, into tightly packed BGRX rows. `out` must hold
// levelBgrxBytes(place) bytes, and nothing is written when the place falls outside the atlas.
bool atlasLevelToBgrx(const MipAtlas& atlas, const LevelPlace& place, int part, uint8_t* out) {
  if (part < 0 || part > atlas.alpha || place.width <= 0 || place.height <= 0 || place.x < 0 || place.y < 0)
    return false;
  if (int64_t{place.x} + place.width > atlas.stride || int64_t{place.y} + place.height > atlas.rows) return false;
  const size_t stride = static_cast<size_t>(atlas.stride);
  const size_t top = static_cast<size_t>(part) * static_cast<size_t>(atlas.rows) + static_cast<size_t>(place.y);
  // The atlas stores 3 bytes per pixel, so this check rejects a level whose last row in this part
  // would run past the end of the pixel buffer.
  if ((top + static_cast<size_t>(place.height)) * stride * 3 > atlas.pixels.size()) return false;
  for (int32_t i = 0; i < place.height; ++i) {
    const uint8_t* from =
        atlas.pixels.data() + ((top + static_cast<size_t>(i)) * stride + static_cast<size_t>(place.x)) * 3;
    uint8_t* to = out + static_cast<size_t>(i) * static_cast<size_t>(place.width) * 4;
    for (int32_t x = 0; x < place.width; ++x, from += 3, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      // The fourth byte is always 0, even for the alpha plane, whose grey already sits in the
      // three colour bytes.
      to[3] = 0;
    }
  }
  return true;
}

// Widens to 64 bits before multiplying so large sides cannot overflow, and truncates toward zero:
// 256x128 at 150% with a 20-pixel status bar gives 384x212.
ClientSize viewClientSize(int32_t width, int32_t height, int percent, int statusHeight) {
  return {static_cast<int>(int64_t{width} * percent / 100),
          static_cast<int>(int64_t{height} * percent / 100) + statusHeight};
}

// A positive delta steps toward level 0, and a zero or negative delta steps toward the smallest
// level. Both ends are clamped, and a level count of 0 gives 0.
int wheelLevel(int current, int levelCount, int delta) {
  if (delta > 0) return current > 0 ? current - 1 : 0;
  return current < levelCount - 1 ? current + 1 : (levelCount > 0 ? levelCount - 1 : 0);
}

std::string viewStatusText(bool showImage, int32_t width, int32_t height, int levelCount, int current,
                           int32_t levelWidth, int32_t levelHeight, int zoom) {
  char text[128] = {};
  // The text is cut at 127 characters by the fixed buffer.
  std::snprintf(text, sizeof text, "%sSize: %dx%d, %d MIPs, #%d (%dx%d), %d%%", showImage ? "" : "Alpha, ",
                static_cast<int>(width), static_cast<int>(height), levelCount, current, static_cast<int>(levelWidth),
                static_cast<int>(levelHeight), zoom);
  return text;
}

std::string viewStatusText(bool showImage, int32_t width, int32_t height, int levelCount, int current,
                           int32_t levelWidth, int32_t levelHeight, int zoom, const std::string& detail) {
  std::string text =
      viewStatusText(showImage, width, height, levelCount, current, levelWidth, levelHeight, zoom) + detail;
  // Truncates to the same 127 characters as the buffer in the shorter overload, so the detail
  // cannot make the text longer.
  if (text.size() > 127) text.resize(127);
  return text;
}

// With a count of 3, stepping up from 2 gives 0 and stepping down from 0 gives 2. A current value
// at or past the count snaps to the last item, whatever the delta.
uint32_t stepWrapped(uint32_t current, uint32_t count, int delta) {
  if (count == 0) return 0;
  if (current >= count) return count - 1;
  if (delta > 0) return current + 1 < count ? current + 1 : 0;
  if (delta < 0) return current > 0 ? current - 1 : count - 1;
  return current;
}

// Shows only the kinds that have more than one item, numbered from 1: frame 0 of 4 with one face
// and one slice gives ", X, frame 1/4" when the format name is X.
std::string viewImageDetail(const char* formatName, const ViewImageChoice& choice) {
  std::string text = ", ";
  text += formatName ? formatName : "?";
  const auto part = [&text](const char* kind, uint32_t index, uint32_t count) {
    if (count > 1) text += std::string(", ") + kind + " " + std::to_string(index + 1) + "/" + std::to_string(count);
  };
  part("frame", choice.frame, choice.frames);
  part("face", choice.face, choice.faces);
  part("slice", choice.slice, choice.slices);
  return text;
}

namespace {

// One image of the texture as RGBA, or nothing after saying why.
std::optional<VtfRgbaImage> decodeShown(const VtfTextureFile& file, uint32_t level, const ViewImageChoice& choice,
                                        std::string* why) {
  const uint32_t slices = vtfMipSide(file.texture.depth, level);
  // The chosen slice is clamped to the depth this level still has.
  const VtfImageIndex index{level, choice.frame, choice.face, std::min(choice.slice, slices - 1)};
  try {
    return decodeVtfImage(file.texture, file.bytes.data(), file.bytes.size(), index, why);
  } catch (const std::bad_alloc&) {
    if (why) *why = "not enough memory";
    return std::nullopt;
  }
}

}  // namespace

// Splits the decoded level 0 into packed RGB, plus an alpha buffer that is left empty when the
// texture has no alpha.
bool decodeShownLevel0(const VtfTextureFile& file, const ViewImageChoice& choice, std::vector<uint8_t>& rgb,
                       std::vector<uint8_t>& alpha, std::string* why) {
  const std::optional<VtfRgbaImage> image = decodeShown(file, 0, choice, why);
  if (!image) return false;
  const size_t pixels = size_t{image->width} * image->height;
  try {
    rgb.resize(pixels * 3);
    alpha.resize(file.texture.hasAlpha ? pixels : 0);
  } catch (const std::bad_alloc&) {
    if (why) *why = "not enough memory";
    return false;
  }
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&rgb[i * 3], &image->rgba[i * 4], 3);
    if (!alpha.empty()) alpha[i] = image->rgba[i * 4 + 3];
  }
  return true;
}

// Builds into a local atlas and moves it into `atlas` only on success, so a failed decode leaves
// the caller's atlas untouched.
bool decodeShownAtlas(const VtfTextureFile& file, const ViewImageChoice& choice, MipAtlas& atlas, std::string* why) {
  const VtfTexture& texture = file.texture;
  const std::vector<LevelPlace> places =
      viewLevelPlaces(static_cast<int32_t>(texture.width), static_cast<int32_t>(texture.height));
  MipAtlas result;
  result.width = static_cast<int32_t>(texture.width);
  result.height = static_cast<int32_t>(texture.height);
  result.alpha = texture.hasAlpha ? 1 : 0;
  // The layout of today's atlas, and room for every level whatever the sides.
  result.stride = result.width * 3 / 2;
  result.rows = mipAtlasRows(result.width, result.height);
  for (const LevelPlace& place : places) {
    result.stride = std::max(result.stride, place.x + place.width);
    result.rows = std::max(result.rows, place.y + place.height);
  }
  try {
    // The colour plane comes first, then the alpha plane when the texture has alpha, each rows x
    // stride x 3 bytes.
    result.pixels.assign(static_cast<size_t>(result.stride) * static_cast<size_t>(result.rows) * (1 + result.alpha) * 3,
                         0);
  } catch (const std::bad_alloc&) {
    if (why) *why = "not enough memory";
    return false;
  }
  // Only the levels that are both placed and present in the file are decoded.
  const size_t levels = std::min<size_t>(places.size(), texture.mipCount);
  for (size_t f = 0; f < levels; ++f) {
    const std::optional<VtfRgbaImage> image = decodeShown(file, static_cast<uint32_t>(f), choice, why);
    if (!image) return false;
    const LevelPlace& place = places[f];
    for (int part = 0; part <= result.alpha; ++part)
      for (int32_t y = 0; y < place.height; ++y) {
        const size_t row =
            static_cast<size_t>(part) * static_cast<size_t>(result.rows) + static_cast<size_t>(place.y + y);
        uint8_t* to = &result.pixels[(row * static_cast<size_t>(result.stride) + static_cast<size_t>(place.x)) * 3];
        const uint8_t* from = &image->rgba[static_cast<size_t>(y) * static_cast<size_t>(place.width) * 4];
        for (int32_t x = 0; x < place.width; ++x, to += 3, from += 4) {
          if (part == 0)
            std::memcpy(to, from, 3);
          else
            to[0] = to[1] = to[2] = from[3];
        }
      }
  }
  atlas = std::move(result);
  return true;
}

// Drops the last four characters, whatever they are: "a/b.vtf" becomes "a/b.bmp".
std::string proposedImageName(const std::string& vtfPath) {
  return (vtfPath.size() >= 4 ? vtfPath.substr(0, vtfPath.size() - 4) : vtfPath) + ".bmp";
}

std::string tgaNameFor(const std::string& chosen) {
  // Replaces only a dot followed by three characters, so "pic.bmp" gives "pic.tga", while "pic"
  // and "pic.jpeg" just get ".tga" added.
  if (chosen.size() >= 4 && chosen[chosen.size() - 4] == '.') return chosen.substr(0, chosen.size() - 4) + ".tga";
  return chosen + ".tga";
}

}  // namespace tesk
