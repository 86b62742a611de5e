// The view windows' rules that need no window: where each mip level lies in a
// MipAtlas and its conversion to 32-bit bitmap rows, zoomed client sizes,
// wheel stepping, frame, face and slice stepping, the status text and the
// file names a save proposes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/vtf_read.h"
#include "codec/vtf_texture.h"

namespace tesk {

// A view holds at most this many levels; the largest texture the readers
// accept (8192) has 14.
constexpr int kMaxViewLevels = 20;

// Where one level's colour pixels lie in the atlas; its alpha pixels lie the
// atlas's colour rows further down.
struct LevelPlace {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const LevelPlace&) const = default;
};

// The levels of a width x height texture, largest first: level 0 at the top
// left, level f (side >> f, at least 1) in the column at x = width, below row
// 1 and the levels smaller than it. Ends when both sides halve to 0, or after
// kMaxViewLevels.
std::vector<LevelPlace> viewLevelPlaces(int32_t width, int32_t height);

// Bytes of one level as a 32-bit bitmap: blue, green, red, 0 per pixel.
size_t levelBgrxBytes(const LevelPlace& place);

// Writes the level's colour (part 0) or alpha (part 1) pixels as rows of
// blue, green, red, 0 into `out` (levelBgrxBytes of room). False, writing
// nothing, when that part of the level does not lie inside the atlas.
bool atlasLevelToBgrx(const MipAtlas& atlas, const LevelPlace& place, int part, uint8_t* out);

// The zoom steps of the Size menu, in percent, in menu order.
constexpr int kViewZooms[7] = {25, 50, 100, 150, 200, 400, 800};

struct ClientSize {
  int width = 0;
  int height = 0;
  bool operator==(const ClientSize&) const = default;
};

// The client area a zoom asks for: level 0 scaled (integer division) with
// the status bar below it.
ClientSize viewClientSize(int32_t width, int32_t height, int percent, int statusHeight);

// The level a wheel turn selects: away from the user (delta > 0) the next
// larger level, otherwise the next smaller one, staying within the levels.
int wheelLevel(int current, int levelCount, int delta);

// The status bar text, e.g. "Alpha, Size: 256x128, 9 MIPs, #2 (64x32), 100%".
std::string viewStatusText(bool showImage, int32_t width, int32_t height, int levelCount, int current,
                           int32_t levelWidth, int32_t levelHeight, int zoom);

// The same followed by `detail` (what viewImageDetail says), the whole kept
// within the status bar's 127 characters.
std::string viewStatusText(bool showImage, int32_t width, int32_t height, int levelCount, int current,
                           int32_t levelWidth, int32_t levelHeight, int zoom, const std::string& detail);

// What a view of a texture of any version shows beyond its mip level: the
// frame, the cube-map face and the depth slice (each counted from 0) and how
// many of each the texture holds (slices: at the level shown).
struct ViewImageChoice {
  uint32_t frame = 0, frames = 1;
  uint32_t face = 0, faces = 1;
  uint32_t slice = 0, slices = 1;
  bool operator==(const ViewImageChoice&) const = default;
};

// The next (delta > 0) or previous (delta < 0) of `count` indices, wrapping
// around at both ends; 0 when there are none.
uint32_t stepWrapped(uint32_t current, uint32_t count, int delta);

// The status text's part for a texture of any version: ", " and the format's
// name, then ", frame 3/8", ", face 2/6" and ", slice 1/4" (counted from 1)
// for each kind the texture holds more than one of.
std::string viewImageDetail(const char* formatName, const ViewImageChoice& choice);

// Level 0 of a texture of any version at the frame, face and slice of
// `choice`, as a colour plane (red, green, blue, top row first) and, when the
// texture has alpha, an alpha plane (left empty otherwise). False when the
// image can't be decoded or memory runs out, with the reason in `why`.
bool decodeShownLevel0(const VtfTextureFile& file, const ViewImageChoice& choice, std::vector<uint8_t>& rgb,
                       std::vector<uint8_t>& alpha, std::string* why = nullptr);

// Every level of such a texture at `choice` (the slice clamped on smaller
// levels of a volume) in one MipAtlas, each level where viewLevelPlaces
// puts it, its alpha part below when the texture has alpha: the picture
// "Save as BMP with MIP" writes. Levels the texture does not hold stay
// black. False as above.
bool decodeShownAtlas(const VtfTextureFile& file, const ViewImageChoice& choice, MipAtlas& atlas,
                      std::string* why = nullptr);

// The name a save from a view proposes: the texture path with its four-letter
// ending (".vtf") replaced by ".bmp".
std::string proposedImageName(const std::string& vtfPath);

// The TGA file written for a chosen name: its four-letter ending replaced by
// ".tga", or ".tga" added when the name has no such ending, so a name typed
// without one never loses its last characters.
std::string tgaNameFor(const std::string& chosen);

}  // namespace tesk
