// The Material dialog's exclusive switches as one table: the state before,
// the click or specular choice, and the state after.
#include "material/material_switches.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tesk {
namespace {

// "Bump", "Base", "Specular", "Transparent" and "Sprite" joined by "+", and
// "@p" for the specular texture at position p.
MaterialSwitches parse(const std::string& text) {
  MaterialSwitches s;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '+');) {
    if (part == "Bump") s.bumpAlpha = true;
    else if (part == "Base") s.baseAlpha = true;
    else if (part == "Specular") s.specularAlpha = true;
    else if (part == "Transparent") s.translucent = true;
    else if (part == "Sprite") s.additive = true;
    else if (part.size() > 1 && part[0] == '@') s.specularMask = std::stoi(part.substr(1));
    else ADD_FAILURE() << "unknown switch " << part;
  }
  return s;
}

std::string show(const MaterialSwitches& s) {
  std::string text;
  auto add = [&](bool on, const std::string& name) {
    if (on) text += (text.empty() ? "" : "+") + name;
  };
  add(s.bumpAlpha, "Bump");
  add(s.baseAlpha, "Base");
  add(s.specularAlpha, "Specular");
  add(s.translucent, "Transparent");
  add(s.additive, "Sprite");
  add(s.specularMask != 0, "@" + std::to_string(s.specularMask));
  return text;
}

TEST(MaterialSwitchesTest, ClicksAndSpecularChoicesExcludeOneAnother) {
  using M = MaterialSwitch;
  constexpr int kNoClick = -1;
  struct Case {
    const char* before;
    int click;     // a MaterialSwitch, or kNoClick for a specular choice
    int position;  // the specular position chosen
    const char* after;
  };
  const Case cases[] = {
      // "Bump": on empties the specular texture and turns "Base" off; off only itself.
      {"", int(M::BumpAlpha), 0, "Bump"},
      {"@2", int(M::BumpAlpha), 0, "Bump"},
      {"Base+Specular+Transparent", int(M::BumpAlpha), 0, "Bump+Transparent"},
      {"Bump+Sprite", int(M::BumpAlpha), 0, "Sprite"},
      // "Base" and "Specular" are one switch; "Specular" decides which way it goes.
      {"", int(M::BaseAlpha), 0, "Base+Specular"},
      {"", int(M::SpecularAlpha), 0, "Base+Specular"},
      {"Bump+Transparent+Sprite+@3", int(M::SpecularAlpha), 0, "Base+Specular"},
      {"Base+Specular", int(M::BaseAlpha), 0, ""},
      {"Base+Specular+@1", int(M::SpecularAlpha), 0, "@1"},
      {"Base", int(M::BaseAlpha), 0, "Base+Specular"},  // "Specular" off: on it goes
      {"Specular", int(M::BaseAlpha), 0, ""},
      // "Transparent" and "Sprite" take the base alpha; off, they free nothing.
      {"Base+Specular+Sprite", int(M::Translucent), 0, "Transparent"},
      {"Bump+@2", int(M::Translucent), 0, "Bump+Transparent+@2"},
      {"Transparent+Bump", int(M::Translucent), 0, "Bump"},
      {"Transparent+Base+Specular", int(M::Additive), 0, "Sprite"},
      {"Sprite", int(M::Additive), 0, ""},
      // A specular texture turns both alpha sources off; none or no selection keeps them.
      {"Bump+Base+Specular+Sprite", kNoClick, 2, "Sprite+@2"},
      {"Transparent+@2", kNoClick, 3, "Transparent+@3"},
      {"Bump+@0", kNoClick, 0, "Bump"},
      {"Base+Specular+@1", kNoClick, 0, "Base+Specular"},
      {"Bump+@1", kNoClick, -1, "Bump+@1"},
  };
  for (const Case& c : cases) {
    const MaterialSwitches before = parse(c.before);
    const MaterialSwitches after = c.click == kNoClick ? chooseSpecularMask(before, c.position)
                                                       : clickMaterialSwitch(before, static_cast<M>(c.click));
    EXPECT_EQ(show(after), show(parse(c.after))) << c.before << " / " << c.click << " / " << c.position;
  }
}

}  // namespace
}  // namespace tesk
