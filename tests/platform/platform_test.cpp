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

// Whole-file readers take regular files only, and only up to their limit,
// before they allocate anything: a folder, a device or a huge file never
// becomes a buffer size.
TEST(Files, WholeFileReadsRefuseWhatIsNoFileOrTooLarge) {
  test::TempDir dir;
  test::writeFile(dir.path("five"), {1, 2, 3, 4, 5});
  test::writeFile(dir.path("empty"), {});
  struct Case {
    std::string path;
    uint64_t limit;
    FileError::Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {dir.path("five"), 5, FileError::None, ""},
      {dir.path("empty"), 5, FileError::None, ""},
      {dir.path("five"), 4, FileError::TooLarge, "the file is 5 bytes; the most tesk reads of this kind is 4 bytes"},
      {dir.path("missing"), 5, FileError::Missing, "no such file"},
      {dir.path("missing/deeper"), 5, FileError::Missing, "no such file"},
      {dir.dir().string(), 5, FileError::Folder, "it is a folder, not a file"},
#ifndef _WIN32
      {"/dev/zero", 5, FileError::NotRegular, "not a regular file (a device or a pipe)"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileError error;
    const auto bytes = readWholeFile(c.path, c.limit, &error);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(bytes.has_value(), c.kind == FileError::None);
    if (c.kind != FileError::None) {
      EXPECT_EQ(describeFileError(error), c.text);
      // The prefix readers refuse the same things, so none reads forever.
      if (c.kind != FileError::TooLarge) {
        EXPECT_FALSE(readFileBytes(c.path, 64));
        EXPECT_FALSE(fileLength(c.path));
      }
    }
  }
  EXPECT_EQ(readWholeFile(dir.path("five"), 5)->size(), 5u);
  EXPECT_TRUE(readWholeFile(dir.path("empty"), 5)->empty());
}

TEST(Files, ByteSizesReadAsPeopleWriteThem) {
  EXPECT_EQ(describeByteSize(1), "1 byte");
  EXPECT_EQ(describeByteSize(1023), "1023 bytes");
  EXPECT_EQ(describeByteSize(65536), "64 KB");
  EXPECT_EQ(describeByteSize(uint64_t{3} << 29), "1.5 GB");
  EXPECT_EQ(describeByteSize(uint64_t{1} << 40), "1 TB");
}

}  // namespace
}  // namespace tesk
