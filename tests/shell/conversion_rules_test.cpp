// The conversion workflow's decision rules: which texture names become
// normal maps, and which power of two the scale dialog proposes for a side.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/conversion_rules.h"

namespace tesk {
namespace {

TEST(ConversionRules, NormalMapNames) {
  struct Case {
    std::string name;
    bool normal;
  };
  const Case cases[] = {
      {"brick_normal.vtf", true},
      {"BRICK_NORMAL.VTF", true},
      {"Brick_NoRmAl.Vtf", true},
      {"_normal.vtf", true},  // exactly the 11 characters
      {"brick_normalx.vtf", false},
      {"brick_normal.vtf.bak", false},
      {"normal.vtf", false},
      {"brick-normal.vtf", false},
      {"brick_normal.vmt", false},
      {"rmal.vtf", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNormalMapName(c.name), c.normal) << '"' << c.name << '"';
}

// The nearest power of two within 4..2048; a side exactly halfway between
// two of them (3 x 2^(e-1)) goes to the larger.
TEST(ConversionRules, ScaleDialogExponent) {
  struct Case {
    int32_t side;
    int exponent;
  };
  const Case cases[] = {
      {0, 2},   {2, 2},   {5, 2},    {6, 3},     {11, 3},    {12, 4},    {100, 7},  {300, 8},
      {384, 9}, {512, 9}, {1535, 10}, {1536, 11}, {2048, 11}, {5000, 11}, {-7, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(scaleDialogExponent(c.side), c.exponent) << "side " << c.side;
}

}  // namespace
}  // namespace tesk
