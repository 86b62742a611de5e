// The platform seam: hooks see exactly what the core shows, and files are
// replaced whole or not at all, by one writer at a time, through links and
// with their modes kept.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
  EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"out.bin"});
  // A bare name is written in the current folder.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  const bool bare = writeFileReplacing("bare.bin", {{a, 1}});
  std::filesystem::current_path(here);
  EXPECT_TRUE(bare);
  EXPECT_EQ(test::readFile(dir.path("bare.bin")), std::vector<uint8_t>{9});
}

// Writes that can't be done fail with the system's reason, leave what was
// at the path as it was and no temporary file behind.
TEST(Files, WriteReplacingFailsWithTheReasonAndChangesNothing) {
  test::TempDir dir;
  test::writeFile(dir.path("plain"), {1});
  std::filesystem::create_directory(dir.path("folder"));
  test::writeFile(dir.path("folder/inside"), {2});
  struct Case {
    const char* name;
    std::string path;
    FileError::Kind kind;
    std::string reason;  // describeFileError; empty: any text the system gives
  };
  std::vector<Case> cases = {
      {"missing folder", dir.path("no/such/folder/out.bin"), FileError::WriteFailed, ""},
      {"a file where a folder should be", dir.path("plain/out.bin"), FileError::WriteFailed, ""},
      {"a folder as the target", dir.path("folder"), FileError::Folder, "it is a folder, not a file"},
  };
#ifndef _WIN32
  cases[0].reason = "No such file or directory";
  cases[1].reason = "Not a directory";
  cases.push_back({"a name past 255 bytes", dir.path(std::string(256, 'n')), FileError::WriteFailed,
                   "File name too long"});
  // A pipe of the test's own rather than a device: a faulty write would replace it.
  ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
  cases.push_back({"a pipe", dir.path("pipe"), FileError::NotRegular, "not a regular file (a device or a pipe)"});
#endif
  const uint8_t byte[] = {7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileError error;
    EXPECT_FALSE(writeFileReplacing(c.path, {{byte, 1}}, &error));
    EXPECT_EQ(error.kind, c.kind);
    if (!c.reason.empty())
      EXPECT_EQ(describeFileError(error), c.reason);
    else
      EXPECT_FALSE(error.detail.empty());
  }
  EXPECT_EQ(test::readFile(dir.path("plain")), std::vector<uint8_t>{1});
#ifdef _WIN32
  EXPECT_EQ(namesIn(dir.dir()), (std::vector<std::string>{"folder", "plain"}));
#else
  EXPECT_EQ(namesIn(dir.dir()), (std::vector<std::string>{"folder", "pipe", "plain"}));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path("pipe")));
#endif
  EXPECT_EQ(namesIn(dir.path("folder")), std::vector<std::string>{"inside"});
}

// The longest names the system allows can be replaced: the temporary file's
// name is short whatever the target's is.
TEST(Files, WriteReplacingTakesTheLongestNames) {
  test::TempDir dir;
#ifdef _WIN32
  const std::string name(120, 'n');  // the ANSI calls stop at 260 characters for the whole path
#else
  const std::string name = std::string(251, 'n') + ".vtf";
#endif
  const std::string path = dir.path(name);
  const uint8_t a[] = {1, 2}, b[] = {3};
  ASSERT_TRUE(writeFileReplacing(path, {{a, 2}}));
  FileError error;
  ASSERT_TRUE(writeFileReplacing(path, {{b, 1}}, &error)) << describeFileError(error);
  EXPECT_EQ(test::readFile(path), std::vector<uint8_t>{3});
  EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{name});
}

#ifndef _WIN32
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(Files, WriteReplacingKeepsTheModeAndANewFileTakesTheUmask) {
  test::TempDir dir;
  const uint8_t byte[] = {1};
  for (const mode_t mode : {0600, 0755, 0640, 0444}) {
    SCOPED_TRACE(mode);
    const std::string path = dir.path("f" + std::to_string(mode));
    test::writeFile(path, {0});
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(writeFileReplacing(path, {{byte, 1}}));
    EXPECT_EQ(modeOf(path), mode);
    EXPECT_EQ(test::readFile(path), std::vector<uint8_t>{1});
  }
  const mode_t mask = umask(022);
  ASSERT_TRUE(writeFileReplacing(dir.path("new"), {{byte, 1}}));
  umask(mask);
  EXPECT_EQ(modeOf(dir.path("new")), 0644);
}

// A symbolic link stays a link: the file it names is replaced, or made when
// the link dangles; relative links count from the link's own folder.
TEST(Files, WriteReplacingWritesThroughSymbolicLinks) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path("real/deeper"));
  test::writeFile(dir.path("real/deeper/target.bin"), {1, 1});
  std::filesystem::create_directory(dir.path("links"));
  std::filesystem::create_symlink("../real/deeper/target.bin", dir.path("links/relative"));
  std::filesystem::create_symlink(dir.path("links/relative"), dir.path("chain"));
  std::filesystem::create_symlink("../real/made.bin", dir.path("links/dangling"));
  ASSERT_EQ(chmod(dir.path("real/deeper/target.bin").c_str(), 0600), 0);

  const uint8_t a[] = {2}, b[] = {3}, c[] = {4};
  ASSERT_TRUE(writeFileReplacing(dir.path("links/relative"), {{a, 1}}));
  EXPECT_EQ(test::readFile(dir.path("real/deeper/target.bin")), std::vector<uint8_t>{2});
  ASSERT_TRUE(writeFileReplacing(dir.path("chain"), {{b, 1}}));
  EXPECT_EQ(test::readFile(dir.path("real/deeper/target.bin")), std::vector<uint8_t>{3});
  EXPECT_EQ(modeOf(dir.path("real/deeper/target.bin")), 0600u);
  ASSERT_TRUE(writeFileReplacing(dir.path("links/dangling"), {{c, 1}}));
  EXPECT_EQ(test::readFile(dir.path("real/made.bin")), std::vector<uint8_t>{4});
  for (const char* link : {"links/relative", "chain", "links/dangling"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path(link))) << link;
  EXPECT_EQ(namesIn(dir.path("links")), (std::vector<std::string>{"dangling", "relative"}));
  EXPECT_EQ(namesIn(dir.path("real/deeper")), std::vector<std::string>{"target.bin"});

  std::filesystem::create_symlink("loop", dir.path("loop"));
  FileError error;
  EXPECT_FALSE(writeFileReplacing(dir.path("loop"), {{a, 1}}, &error));
  EXPECT_EQ(describeFileError(error), "Too many levels of symbolic links");
}

// Root may write anywhere, so the refusal of a read-only folder only shows
// for other users.
TEST(Files, WriteReplacingIntoAReadOnlyFolderSaysPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "runs as root, which may write into a read-only folder; skipped";
  test::TempDir dir;
  std::filesystem::create_directory(dir.path("locked"));
  test::writeFile(dir.path("locked/f"), {1});
  ASSERT_EQ(chmod(dir.path("locked").c_str(), 0555), 0);
  const uint8_t byte[] = {2};
  FileError error;
  EXPECT_FALSE(writeFileReplacing(dir.path("locked/f"), {{byte, 1}}, &error));
  chmod(dir.path("locked").c_str(), 0755);
  EXPECT_EQ(describeFileError(error), "Permission denied");
  EXPECT_EQ(test::readFile(dir.path("locked/f")), std::vector<uint8_t>{1});
}
#endif

// Writers of one path at the same time each use a temporary file of their
// own: every result is one writer's whole text, never a mix.
TEST(Files, ConcurrentWritersNeverMixTheirTexts) {
  test::TempDir dir;
  const std::string path = dir.path("shared.bin");
  constexpr int kWriters = 4;
  std::vector<std::vector<uint8_t>> texts;
  for (int w = 0; w < kWriters; ++w) texts.emplace_back(256 * 1024, static_cast<uint8_t>('a' + w));
  for (int round = 0; round < 25; ++round) {
    std::atomic<int> ready{0}, succeeded{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        ++ready;
        while (ready < kWriters) std::this_thread::yield();
        // Many small parts, so two writers of one file would interleave.
        std::vector<ByteSpan> parts;
        for (size_t at = 0; at < texts[w].size(); at += 4096) parts.push_back({texts[w].data() + at, 4096});
        if (writeFileReplacing(path, parts)) ++succeeded;
      });
    for (std::thread& t : writers) t.join();
#ifndef _WIN32
    EXPECT_EQ(succeeded, kWriters);
#else
    EXPECT_GE(succeeded, 1);  // a replace may find the file busy; it then fails whole
#endif
    const std::vector<uint8_t> result = test::readFile(path);
    EXPECT_NE(std::find(texts.begin(), texts.end(), result), texts.end()) << "round " << round << ": a mixed file";
  }
  EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"shared.bin"});
}

TEST(Files, ReadLimitHolds) {
  test::TempDir dir;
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
