// Game file names in the one spelling the pack list compares.
#include "pack/game_path.h"

namespace tesk {

std::string normalizeGamePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && (out.empty() || out.back() == '/')) continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
    // "./" at the start names the game folder itself.
    if (out.size() == 2 && out[0] == '.' && out[1] == '/') out.clear();
  }
  return out;
}

}  // namespace tesk
