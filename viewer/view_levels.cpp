// The view windows' portable rules: level places in the atlas, the BGRX rows
// of a level, zoom sizes, wheel steps, the status text and save names.
#include "viewer/view_levels.h"

#include <cstdio>
#include <cstring>

namespace tesk {

std::vector<LevelPlace> viewLevelPlaces(int32_t width, int32_t height) {
  std::vector<LevelPlace> places;
  if (width <= 0 || height <= 0) return places;
  places.push_back({0, 0, width, height});
  for (int f = 1; f < kMaxViewLevels && f < 31; ++f) {
    int32_t w = width >> f, h = height >> f;
    if (w == 0 && h == 0) break;
    places.push_back({width, 0, w ? w : 1, h ? h : 1});
  }
  // The column holds the smallest level from row 1, each larger one below.
  int32_t row = 1;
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

bool atlasLevelToBgrx(const MipAtlas& atlas, const LevelPlace& place, int part, uint8_t* out) {
  if (part < 0 || part > atlas.alpha || place.width <= 0 || place.height <= 0 || place.x < 0 || place.y < 0)
    return false;
  if (int64_t{place.x} + place.width > atlas.stride || int64_t{place.y} + place.height > atlas.rows) return false;
  const size_t stride = static_cast<size_t>(atlas.stride);
  const size_t top = static_cast<size_t>(part) * static_cast<size_t>(atlas.rows) + static_cast<size_t>(place.y);
  if ((top + static_cast<size_t>(place.height)) * stride * 3 > atlas.pixels.size()) return false;
  for (int32_t i = 0; i < place.height; ++i) {
    const uint8_t* from =
        atlas.pixels.data() + ((top + static_cast<size_t>(i)) * stride + static_cast<size_t>(place.x)) * 3;
    uint8_t* to = out + static_cast<size_t>(i) * static_cast<size_t>(place.width) * 4;
    for (int32_t x = 0; x < place.width; ++x, from += 3, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = 0;
    }
  }
  return true;
}

ClientSize viewClientSize(int32_t width, int32_t height, int percent, int statusHeight) {
  return {static_cast<int>(int64_t{width} * percent / 100),
          static_cast<int>(int64_t{height} * percent / 100) + statusHeight};
}

int wheelLevel(int current, int levelCount, int delta) {
  if (delta > 0) return current > 0 ? current - 1 : 0;
  return current < levelCount - 1 ? current + 1 : (levelCount > 0 ? levelCount - 1 : 0);
}

std::string viewStatusText(bool showImage, int32_t width, int32_t height, int levelCount, int current,
                           int32_t levelWidth, int32_t levelHeight, int zoom) {
  char text[128] = {};
  std::snprintf(text, sizeof text, "%sSize: %dx%d, %d MIPs, #%d (%dx%d), %d%%", showImage ? "" : "Alpha, ",
                static_cast<int>(width), static_cast<int>(height), levelCount, current, static_cast<int>(levelWidth),
                static_cast<int>(levelHeight), zoom);
  return text;
}

std::string proposedImageName(const std::string& vtfPath) {
  return (vtfPath.size() >= 4 ? vtfPath.substr(0, vtfPath.size() - 4) : vtfPath) + ".bmp";
}

std::string tgaNameFor(const std::string& chosen) {
  if (chosen.size() >= 4 && chosen[chosen.size() - 4] == '.') return chosen.substr(0, chosen.size() - 4) + ".tga";
  return chosen + ".tga";
}

}  // namespace tesk
