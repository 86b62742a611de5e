// The envmap tint: its text form, the reader of that text (accepted, refused
// and hostile texts) and the round trip through both.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "material/tint.h"
#include "platform/platform.h"

namespace tesk {
namespace {

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

class TintTest : public ::testing::Test {
 protected:
  uint32_t envmapTint = kEnvmapTintStart;
};

TEST_F(TintTest, TextHasFourDecimalsPerChannel) {
  EXPECT_EQ(tintText(kEnvmapTintStart), "[ 0.5020 0.5020 0.5020 ]");
  EXPECT_EQ(tintText(rgb(255, 0, 1)), "[ 1.0000 0.0000 0.0039 ]");
}

TEST_F(TintTest, ReadsChannelsTruncatedToLow8Bits) {
  struct Case {
    const char* text;
    uint32_t colour;
  };
  const Case cases[] = {
      {"[ 1 0 0 ]", rgb(255, 0, 0)},
      {"[ 0.5 0.5 0.5 ]", rgb(127, 127, 127)},  // 127.5 truncates
      {"[ 0.5020 0.5020 0.5020 ]", rgb(128, 128, 128)},
      {"[1 1 1]", rgb(255, 255, 255)},
      {"  // lead\n\t[ 0 1 0", rgb(0, 255, 0)},  // comment before, no closing bracket
      {"[ x ]", rgb(0, 0, 0)},                  // no number reads as 0 three times
      {"[ 2 0 0 ]", rgb(254, 0, 0)},            // 510 wraps
      {"[ -0.5 0 0 ]", rgb(129, 0, 0)},         // -127 in two's complement
      {"[ 0 0.0039 1 ]", rgb(0, 0, 255)},       // what 1 is written as reads back as 0
      {"[", rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    envmapTint = 0x00123456;
    EXPECT_TRUE(parseTint(std::string(c.text), envmapTint)) << c.text;
    EXPECT_EQ(envmapTint, c.colour) << c.text;
  }
}

TEST_F(TintTest, RefusedTextsLeaveTheTintAlone) {
  std::vector<std::string> traced;
  const TraceHook previous = setTraceHook([&](const std::string& line) { traced.push_back(line); });
  envmapTint = 0x00123456;
  EXPECT_FALSE(parseTint(std::nullopt, envmapTint));
  EXPECT_TRUE(traced.empty());
  for (const char* text : {"0.5 0.5 0.5", "", "{ 1 1 1 }", "\"[ 1 1 1 ]\""}) {
    traced.clear();
    EXPECT_FALSE(parseTint(std::string(text), envmapTint)) << text;
    EXPECT_EQ(traced, std::vector<std::string>{"error 1 in tint"}) << text;
  }
  setTraceHook(previous);
  EXPECT_EQ(envmapTint, 0x00123456u);
}

// Numbers far past any integer and a NUL inside the text must neither crash
// nor overflow a conversion (the sanitizer builds check the latter).
TEST_F(TintTest, HostileNumbersGiveDefinedChannels) {
  const std::string huge(5000, '9');
  EXPECT_TRUE(parseTint("[ " + huge + " -" + huge + " 1e9 ]", envmapTint));
  EXPECT_EQ(envmapTint, rgb(0, 0, 255)) << std::hex << envmapTint;  // endless numbers give 0
  EXPECT_TRUE(parseTint("[ 9000000001 1e9 ]", envmapTint));  // past 32 bits: 2295000000255, low byte 255; "e9" reads 0
  EXPECT_EQ(envmapTint, rgb(255, 255, 0)) << std::hex << envmapTint;
  EXPECT_TRUE(parseTint("[ 0 8421504.5 0 ]", envmapTint));  // 2147483647.5 truncates to 2^31 - 1
  EXPECT_EQ(envmapTint, rgb(0, 255, 0)) << std::hex << envmapTint;
  EXPECT_TRUE(parseTint(std::string("[ 1\0 1 1 ]", 10), envmapTint));
  EXPECT_EQ(envmapTint, rgb(255, 0, 0));  // the NUL stops the numbers
}

// Writing then reading a tint gives each channel back or one lower, never more.
TEST_F(TintTest, RoundTripLosesAtMostOnePerChannel) {
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t colour = rgb(v, 255 - v, v);
    ASSERT_TRUE(parseTint(tintText(colour), envmapTint));
    for (int shift : {0, 8, 16}) {
      const uint32_t want = (colour >> shift) & 0xFF, got = (envmapTint >> shift) & 0xFF;
      EXPECT_TRUE(got == want || got + 1 == want) << "channel " << want << " read back as " << got;
    }
  }
}

}  // namespace
}  // namespace tesk
