// The platform seam: hooks see exactly what the core shows, and files are
// replaced whole or not at all.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

TEST(PlatformSeam, RecorderSeesExactTextCaptionAndStyleAndScriptsAnswers) {
  test::MessageRecorder recorder;
  recorder.answerNext(kAnswerYes);
  EXPECT_EQ(showMessage(nullptr, "overwrite?\nreally", " tesk", kMsgYesNo | kIconQuestion), kAnswerYes);
  EXPECT_EQ(showMessage(nullptr, "again?", " tesk", kMsgYesNo | kIconQuestion), kAnswerNo);
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(recorder.messages()[0].text, "overwrite?\nreally");
  EXPECT_EQ(recorder.messages()[0].caption, " tesk");
  EXPECT_EQ(recorder.messages()[0].style, kMsgYesNo | kIconQuestion);
}

TEST(PlatformSeam, TraceAndCursorReachTheirHooksOnly) {
  std::vector<std::string> lines;
  auto previousTrace = setTraceHook([&](const std::string& line) { lines.push_back(line); });
  trace("parseVMT done %d", 3);
  setTraceHook(previousTrace);
  trace("nobody hears this");
  EXPECT_EQ(lines, std::vector<std::string>{"parseVMT done 3"});

  std::vector<bool> states;
  auto previousCursor = setCursorHook([&](bool waiting) { states.push_back(waiting); });
  restoreCursor(showWaitCursor());
  setCursorHook(previousCursor);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(Files, WriteReplacingReplacesWholeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.path("out.bin");
  test::writeFile(path, {1, 2, 3, 4, 5});
  const uint8_t a[] = {9, 8}, b[] = {7};
  ASSERT_TRUE(writeFileReplacing(path, {{a, 2}, {b, 1}}));
  EXPECT_EQ(test::readFile(path), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_FALSE(test::fileExists(path + ".tesk~"));
}

TEST(Files, WriteIntoMissingFolderFailsAndReadLimitHolds) {
  test::TempDir dir;
  const uint8_t a[] = {1};
  EXPECT_FALSE(writeFileReplacing(dir.path("no/such/folder/out.bin"), {{a, 1}}));
  test::writeFile(dir.path("f"), {1, 2, 3, 4, 5});
  EXPECT_EQ(readFileBytes(dir.path("f"), 3)->size(), 3u);
  EXPECT_EQ(readFileBytes(dir.path("f"))->size(), 5u);
  EXPECT_FALSE(readFileBytes(dir.path("missing")).has_value());
}

}  // namespace
}  // namespace tesk
