// The envmap tint: the tint state of the run, its "[ r g b ]" text in a VMT
// and the reader of that text. The colour dialog and swatch are desktop code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesk {

// Red in the low byte, then green, then blue; the top byte is 0 (the
// layout of a Win32 COLORREF). Mid grey at start.
constexpr uint32_t kEnvmapTintStart = 0x00808080;

// The tint for the whole run, owned by the desktop and handed to the Material
// dialog: the colour the next material gets, and the colour dialog's 16
// custom colours (a grey ramp from white to black on first use, then what the
// user left there; red in the low byte as well).
struct TintState {
  uint32_t envmapTint = kEnvmapTintStart;
  uint32_t tintCustomColors[16] = {};
  bool tintCustomColorsFilled = false;
};

// The tint as a VMT writes it: "[ %.4f %.4f %.4f ]", each channel / 255.
std::string tintText(uint32_t colour);

// Reads a tint text into envmapTint: blanks and comments, "[", then three
// numbers. Each channel is the number times 255, truncated toward zero and
// cut to its low 8 bits (a value that is no number reads as 0); the closing
// "]" is not looked at. Without a text, or without the "[", returns false and
// leaves envmapTint alone.
bool parseTint(std::optional<std::string_view> text, uint32_t& envmapTint);

}  // namespace tesk
